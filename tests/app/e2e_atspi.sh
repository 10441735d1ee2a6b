#!/bin/sh
# End to end under an X server (run by xvfb-run): the real program on a
# desktop with a window manager (openbox), a D-Bus session and the
# accessibility bus, read and driven by an AT-SPI client as a screen reader
# would. $1 the program, $2 the Python interpreter with pyatspi, $3 the
# Python script of checks (it imports atspi_client.py from beside this).
set -eu

# A session bus of our own, so the accessibility bus is ours too.
if [ "${LIMER_E2E_OWN_BUS:-}" != 1 ]; then
    LIMER_E2E_OWN_BUS=1 exec dbus-run-session -- sh "$0" "$@"
fi

. "$(dirname "$0")/e2e_common.sh"
python=$2
checks=$3

openbox >"$work/openbox.log" 2>&1 &
wm=$!
trap 'kill "$wm" 2>/dev/null || true; cleanup' EXIT
# Ready once it has laid out the desktop (the work area is among the last
# things it sets); a window mapped earlier may stay unmanaged and unmapped.
wait_for 200 sh -c 'xprop -root _NET_WORKAREA | grep -q =' || fail "no window manager"

QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    "$program" --simulate --event-log "$work/events.log" &
pid=$!
wait_for 200 grep -q "Обнаружен подключенный прибор ЛИМЕР 24-й серии" "$work/events.log" ||
    fail "no found line in the event log"
# (xdotool's own --sync waits for good under openbox when the window maps
# after the search began: ask again instead.)
wait_for 200 xdotool search --onlyvisible --name "ЛИМЕР USB Конфигуратор" || fail "no window"

PYTHONPATH="$(dirname "$0")" LIMER_E2E_EVENT_LOG="$work/events.log" "$python" "$checks" ||
    fail "$(basename "$checks")"

finish
