#!/bin/sh
# limerctl.exe on a console (a pseudo-terminal under Wine): the Russian lines
# on standard output and standard error reach the terminal as the same
# characters, not as one mangled character per byte.
# Usage: console_utf8.sh SCRIPT LIMERCTL EMULATOR...
set -u
script=$1
limerctl=$2
shift 2
emulator="$*"
status=0
for args in "list --simulate=18000001:no-access" "read --simulate=18000001:no-access"; do
    shown=$("$script" -qc "$emulator $limerctl $args" /dev/null </dev/null)
    for line in "нет доступа к устройству" "Прибор ЛИМЕР подключен, но открыть его не удалось"; do
        case "$args:$line" in list*:Прибор*) continue ;; esac
        if ! printf '%s' "$shown" | grep -qF "$line"; then
            echo "limerctl $args: \"$line\" is not on the console:"
            printf '%s\n' "$shown" | od -c | head -8
            status=1
        fi
    done
done
[ "$status" -eq 0 ] && echo "limerctl's Russian lines read right on the console"
exit "$status"
