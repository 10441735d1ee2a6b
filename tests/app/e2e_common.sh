# Sourced by the end-to-end scripts: the program under test ($1), a work
# directory removed at exit with the program killed if still running, and
# the helpers every script needs.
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
    if [ -f "$work/events.log" ]; then
        echo "event log:" >&2
        cat "$work/events.log" >&2 || true
    fi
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

# Closes the program as the window manager would and expects status 0.
finish() {
    kill -TERM "$pid"
    status=0
    wait "$pid" || status=$?
    pid=
    [ "$status" -eq 0 ] || fail "exit status $status"
    echo "PASS"
}
