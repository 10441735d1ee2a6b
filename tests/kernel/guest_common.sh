# Shared by the kernel stage's checks inside the virtual machine (sourced).
# Each check says "ok - NAME" or "not ok - NAME: why" on its own line; the
# stage collects those lines from the serial console.

failures=0

ok() { echo "ok - $CHECKS: $1"; }
not_ok() {
    echo "not ok - $CHECKS: $1"
    failures=$((failures + 1))
}

# wait_for FILE PATTERN SECONDS: true once FILE has a line matching the
# extended regular expression PATTERN.
wait_for() {
    n=0
    while [ "$n" -lt $(($3 * 10)) ]; do
        grep -Eq "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
        n=$((n + 1))
    done
    return 1
}

# wait_count FILE PATTERN COUNT SECONDS: true once FILE has COUNT lines
# matching PATTERN.
wait_count() {
    n=0
    while [ "$n" -lt $(($4 * 10)) ]; do
        [ "$(grep -Ec "$2" "$1" 2>/dev/null)" -ge "$3" ] && return 0
        sleep 0.1
        n=$((n + 1))
    done
    return 1
}

# plug NAME ARGS...: starts limer-virtual-instrument with ARGS, its output
# in NAME.out; sets plugged_pid and plugged_node once it is plugged in.
plug() {
    name=$1
    shift
    : >"$name.out"
    limer-virtual-instrument "$@" >"$name.out" 2>&1 &
    plugged_pid=$!
    if ! wait_for "$name.out" '^plugged in: /dev/hidraw' 30; then
        echo "  $name did not plug in:"
        sed 's/^/  | /' "$name.out"
        plugged_node=
        return 1
    fi
    plugged_node=$(sed -n 's/^plugged in: \([^ ]*\) .*/\1/p' "$name.out" | tail -n 1)
}

# unplug PID: ends that virtual instrument as Ctrl+C would.
unplug() {
    kill -TERM "$1" 2>/dev/null
    wait "$1" 2>/dev/null
}

# show FILE: a file's lines, indented, for the log of a failed check.
show() { sed 's/^/  | /' "$1"; }
