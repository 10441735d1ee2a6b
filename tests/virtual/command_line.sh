#!/bin/sh
# limer-virtual-instrument's command line: what it refuses, with which
# status, before it goes near /dev/uhid; and, where /dev/uhid is out of
# reach (no uhid module, or no root), the one line and status 3.
#   sh command_line.sh PROGRAM
set -u
program=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

# expect STATUS ARGS...: the program exits with STATUS.
expect() {
    want=$1
    shift
    "$program" "$@" >"$scratch/out" 2>"$scratch/err"
    got=$?
    if [ "$got" -ne "$want" ]; then
        echo "FAILED: limer-virtual-instrument $* exited $got, not $want"
        sed 's/^/  | /' "$scratch/out" "$scratch/err"
        failed=1
    fi
}

expect 0 --help
expect 0 --version
expect 2 --product 1234
expect 2 --param 35
expect 2 --param 35=x
expect 2 --param 70000=1
expect 2 --param 35=3000000000
expect 2 --reply-delay -5
expect 2 --unplug-after 0
expect 2 --replug-after 100
expect 2 ""
expect 2 0123456789012345678901234567890123456789012345678901234567890123
expect 2 --journal
expect 2 --no-such-option
expect 2 --user no-such-user-of-limer

if [ -w /dev/uhid ]; then
    echo "/dev/uhid is writable here: the refusal without access is left to the kernel stage"
else
    expect 3 18000001
    if [ "$(wc -l <"$scratch/err")" -ne 1 ] || ! grep -q '^limer-virtual-instrument: no access to /dev/uhid: ' "$scratch/err" \
        || [ -s "$scratch/out" ]; then
        echo "FAILED: without /dev/uhid, not one line saying so"
        sed 's/^/  | /' "$scratch/out" "$scratch/err"
        failed=1
    fi
fi
exit $failed
