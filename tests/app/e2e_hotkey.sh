#!/bin/sh
# End to end under an X server (run by xvfb-run): the real program with the
# simulated instrument finds it, and the system-wide hot key, pressed with
# xdotool as a user would, shows the service tabs. Nothing reaches into the
# process: the event log file and screenshots of the tab bar are the evidence.
set -eu

. "$(dirname "$0")/e2e_common.sh"

# The X server's window is what xdotool and the screenshots see: never the
# offscreen platform the window tests run under.
QT_QPA_PLATFORM=xcb "$program" --simulate --event-log "$work/events.log" &
pid=$!

wait_for 200 grep -q "Обнаружен подключенный прибор ЛИМЕР 24-й серии" "$work/events.log" ||
    fail "no found line in the event log"
[ "$(grep -c '' "$work/events.log")" -eq 1 ] || fail "unexpected lines: $(cat "$work/events.log")"

window=$(timeout 20 xdotool search --sync --onlyvisible --name "ЛИМЕР USB Конфигуратор" | head -n 1) || true
[ -n "$window" ] || fail "no window"
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$WIDTH" -eq 648 ] && [ "$HEIGHT" -eq 414 ] || fail "window is ${WIDTH}x${HEIGHT}"

# The tab bar: the page control's top strip at (8, 4).
tabbar() {
    import -window root -crop "633x24+$((X + 8))+$((Y + 4))" +repage "$1"
}
same() {
    [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]
}

sleep 0.5  # let the found line's repaint settle
tabbar "$work/before.png"
xdotool key ctrl+alt+s
wait_for 50 sh -c "import -window root -crop 633x24+$((X + 8))+$((Y + 4)) +repage '$work/shown.png' && ! [ \"\$(compare -metric AE '$work/before.png' '$work/shown.png' null: 2>&1)\" = 0 ]" ||
    fail "the hot key changed nothing in the tab bar"
tabbar "$work/shown.png"
same "$work/before.png" "$work/shown.png" && fail "the tab bar did not change"

# With Caps Lock on the grab still holds; pressing again hides the tabs.
xdotool key Caps_Lock
xdotool key ctrl+alt+s
xdotool key Caps_Lock
wait_for 50 sh -c "import -window root -crop 633x24+$((X + 8))+$((Y + 4)) +repage '$work/hidden.png' && [ \"\$(compare -metric AE '$work/before.png' '$work/hidden.png' null: 2>&1)\" = 0 ]" ||
    fail "the second press did not restore the tab bar"

finish
