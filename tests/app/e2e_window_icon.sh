#!/bin/sh
# End to end under an X server (run by xvfb-run): the window carries the
# product's own icon, as the window manager and task bar read it from the
# window (_NET_WM_ICON), pixel for pixel the icon rendered from
# packaging/limer-config.svg. $1 the program, $2 that rendering (PNG).
set -eu

. "$(dirname "$0")/e2e_common.sh"
icon=$2

QT_QPA_PLATFORM=xcb "$program" --simulate &
pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --name "ЛИМЕР USB Конфигуратор" | head -n 1) || true
[ -n "$window" ] || fail "no window"
wait_for 50 sh -c "xprop -id $window _NET_WM_ICON | grep -q Icon" || fail "the window has no icon"

# The window's icons as 32-bit numbers: width, height, then ARGB pixels,
# for each size it carries.
xprop -notype -id "$window" 32c _NET_WM_ICON | sed 's/^[^=]*= *//; s/, */ /g' >"$work/window-icon.txt"
convert "$icon" -depth 8 RGBA:"$work/expected.rgba"
width=$(identify -format %w "$icon")
height=$(identify -format %h "$icon")

# Opaque pixels must match (transparent ones may carry any colour).
od -An -v -tu1 -w4 "$work/expected.rgba" | awk -v w="$width" -v h="$height" -v shown="$work/window-icon.txt" '
    { r[NR] = $1; g[NR] = $2; b[NR] = $3; a[NR] = $4 }
    END {
        getline line < shown
        n = split(line, v, " ")
        for (at = 1; at + 1 <= n; at += 2 + v[at] * v[at + 1]) {
            if (v[at] != w || v[at + 1] != h)
                continue
            bad = 0
            for (i = 1; i <= w * h; i++) {
                p = v[at + 1 + i]
                pa = int(p / 16777216); pr = int(p / 65536) % 256; pg = int(p / 256) % 256; pb = p % 256
                if (a[i] == 255 && (pa != 255 || pr != r[i] || pg != g[i] || pb != b[i]))
                    bad++
            }
            printf "icon %dx%d: %d opaque pixels differ\n", w, h, bad
            exit (bad == 0 ? 0 : 1)
        }
        printf "no icon of %dx%d among the window'\''s icons\n", w, h
        exit 1
    }' || fail "the window's icon is not the product's"

finish
