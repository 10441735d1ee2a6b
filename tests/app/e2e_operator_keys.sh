#!/bin/sh
# End to end under an X server (run by xvfb-run): the operator's keys pressed
# with xdotool on the real program, the outcome read from the event log file.
# On the data logger page: typing "-45" over the selected "60" of the maximum
# temperature level, Delete in the minimum, and Return and keypad Enter on
# the focused "Сохранить" button.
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
    echo "event log:" >&2
    cat "$work/events.log" >&2 || true
    exit 1
}

# Polls a command for up to $1 tenths of a second.
wait_for() {
    tries=$1
    shift
    while [ "$tries" -gt 0 ]; do
        if "$@" >/dev/null 2>&1; then
            return 0
        fi
        sleep 0.1
        tries=$((tries - 1))
    done
    return 1
}
lines() { grep -c '' "$work/events.log"; }
# Waits for the event log to reach $1 lines; prints the last one.
logged() {
    wait_for 50 sh -c "[ \$(grep -c '' '$work/events.log') -ge $1 ]" || return 0
    tail -n 1 "$work/events.log" | sed 's/^[^>]*> //'
}

QT_QPA_PLATFORM=xcb "$program" --simulate --event-log "$work/events.log" &
pid=$!
wait_for 200 grep -q "Обнаружен подключенный прибор ЛИМЕР 24-й серии" "$work/events.log" ||
    fail "no found line in the event log"
window=$(timeout 20 xdotool search --sync --onlyvisible --name "ЛИМЕР USB Конфигуратор" | head -n 1) || true
[ -n "$window" ] || fail "no window"
sleep 0.5  # the device controls are enabled

# The level fields, within the window: minimum and maximum temperature.
min="432 193"
max="522 193"

# "-45" typed over the selected maximum: -30 > -45 is refused by the save.
xdotool mousemove --window "$window" $max click 1
xdotool key ctrl+a minus 4 5
# Six Tabs lead from the maximum to "Сохранить": the two humidity levels,
# then the page's buttons in their row.
xdotool key Tab Tab Tab Tab Tab Tab Return
[ "$(logged 2)" = "ОШИБКА! Критические уровни для температуры заданы неправильно" ] ||
    fail "Return on the save button after \"-45\" typed over \"60\""

# The minimum "-30" becomes "-301", out of range; Home and Delete twice
# leave "01", within range and not above the maximum 45.
xdotool mousemove --window "$window" $max click 1
xdotool key ctrl+a 4 5
xdotool mousemove --window "$window" $min click 1
xdotool key End 1 Home Delete Delete
xdotool key Tab Tab Tab Tab Tab Tab Tab KP_Enter
[ "$(logged 3)" = "Запись настроек для регистратора данных успешно выполнена" ] ||
    fail "keypad Enter on the save button after Delete in the minimum"
[ "$(lines)" -eq 3 ] || fail "unexpected lines"

kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "exit status $status"
echo "PASS"
