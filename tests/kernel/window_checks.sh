#!/bin/sh
# The window on the real USB path, inside the kernel stage's virtual machine:
# limer-config itself (offscreen, on the USB devices, no --simulate) finds an
# instrument plugged in after it started and logs its unplug and return;
# then a read of the logger settings through the window's own button
# (kernel_window_tests) shows the instrument's values.
set -u
CHECKS=window
. /opt/limer/checks/guest_common.sh
work=/tmp/window-checks
mkdir -p "$work" && cd "$work" || exit 1
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 0700 "$XDG_RUNTIME_DIR"

found="Обнаружен подключенный прибор ЛИМЕР 24-й серии"
absent="Подключенных приборов ЛИМЕР не обнаружено"
# The event log's lines without their time stamps.
messages() { [ -f events.log ] && sed "s/^[^>]*-> //" events.log; }

limer-config -platform offscreen --event-log events.log >window.out 2>&1 &
window=$!
if wait_for events.log "$absent" 60; then
    ok "limer-config starts with no instrument"
else
    not_ok "limer-config starts with no instrument"
    show window.out
fi

plug first 18000001 || not_ok "the virtual instrument plugs in"
if wait_for events.log "$found" 30; then
    ok "finds an instrument plugged in after it started"
else
    not_ok "finds an instrument plugged in after it started"
fi
unplug "$plugged_pid"
# count_for LINE N: waits until the event log holds LINE N times.
count_for() {
    n=0
    while [ "$(messages | grep -cxF "$1")" -lt "$2" ] && [ $n -lt 300 ]; do
        sleep 0.1
        n=$((n + 1))
    done
}
count_for "$absent" 2
plug again 18000001 || not_ok "the virtual instrument plugs in again"
count_for "$found" 2
unplug "$plugged_pid"

kill -TERM $window
wait $window
status=$?
expected=$(printf '%s\n' "$absent" "$found" "$absent" "$found")
if [ "$(messages)" = "$expected" ] && [ $status -eq 0 ]; then
    ok "logs the instrument's unplug and its return, and closes on SIGTERM"
else
    not_ok "unplug and return (status $status)"
    show events.log
    show window.out
fi

if kernel_window_tests --gtest_color=no >window-tests.out 2>&1; then
    ok "a read of the logger settings through the window shows the instrument's values"
else
    not_ok "a read of the logger settings through the window"
    show window-tests.out
fi

[ $failures -eq 0 ]
