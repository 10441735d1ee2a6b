#!/bin/sh
# End to end under an X server (run by xvfb-run on a 1280x1024 screen): at
# QT_SCALE_FACTOR=2 the window (1296 device pixels wide) is wider than the
# screen, so it opens with its left edge on the screen, centred in height.
set -eu

program=$1
work=$(mktemp -d)
pid=
cleanup() {
    if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
        kill -KILL "$pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=2 "$program" --simulate &
pid=$!

window=$(timeout 20 xdotool search --sync --onlyvisible --name "ЛИМЕР USB Конфигуратор" | head -n 1) || true
[ -n "$window" ] || fail "no window"
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "window at $X,$Y, ${WIDTH}x$HEIGHT"
[ "$WIDTH" -eq 1296 ] && [ "$HEIGHT" -eq 828 ] || fail "window is ${WIDTH}x${HEIGHT}"
[ "$X" -eq 0 ] || fail "left edge at x = $X, not on the screen's edge"
# Centred in height: (1024 - 828) / 2 device pixels, to a logical pixel.
[ "$Y" -ge 97 ] && [ "$Y" -le 99 ] || fail "top edge at y = $Y"

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status"
echo "PASS"
