#!/bin/sh
# limerctl on the real USB path, inside the kernel stage's virtual machine,
# against virtual instruments. Written to what limerctl documents: the list
# line, exit status 3 with "нет доступа к устройству", the profile's keys and
# the station record's result column.
set -u
CHECKS=limerctl
. /opt/limer/checks/guest_common.sh
work=/tmp/limerctl-checks
mkdir -p "$work" && cd "$work" || exit 1
# A user's settings may not decide the guards here.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"

# ---- One instrument, as root --------------------------------------------
plug one --param 35=-125 --param 30=12 --journal journal.txt 18000001 || not_ok "the virtual instrument plugs in"
node=$plugged_node
one_pid=$plugged_pid

limerctl list >list.out 2>list.err
status=$?
if [ $status -eq 0 ] && [ "$(cat list.out)" = "$node  0483:9912  18000001  24" ] && [ ! -s list.err ]; then
    ok "list shows path, product, serial and series"
else
    not_ok "list (status $status)"
    show list.out
    show list.err
fi

limerctl read --with-password -o first.toml 2>read.err
status=$?
if [ $status -eq 0 ] && grep -qx 't_min = -12.5' first.toml && grep -qx 'interval = "24 часа"' first.toml; then
    ok "read gives the instrument's values"
else
    not_ok "read (status $status)"
    show first.toml
    show read.err
fi

limerctl apply first.toml 2>apply.err
status=$?
limerctl read --with-password -o again.toml 2>>apply.err
if [ $status -eq 0 ] && cmp -s first.toml again.toml; then
    ok "apply of what it read changes nothing"
else
    not_ok "apply of what it read (status $status)"
    show apply.err
    diff first.toml again.toml | sed 's/^/  | /'
fi

limerctl clock --sync >clock.out 2>clock.err
status=$?
offset=$(sed -n 's/^[0-9-]* [0-9:]*  \([-+][0-9]*\) с от часов компьютера$/\1/p' clock.out)
if [ $status -eq 0 ] && [ -n "$offset" ] && [ "${offset#[-+]}" -le 2 ]; then
    ok "clock --sync leaves the clock $offset s from the computer's"
else
    not_ok "clock --sync (status $status)"
    show clock.out
    show clock.err
fi

limerctl erase --yes 2>erase.err
status=$?
if [ $status -eq 0 ] && grep -q '^18000001 > 00 09 ' journal.txt; then
    ok "erase --yes reaches the instrument"
else
    not_ok "erase --yes (status $status)"
    show erase.err
fi
unplug "$one_pid"

# ---- Instruments that misbehave, as the virtual instrument's options ---
# ---- make them ----------------------------------------------------------
# misbehaving WHAT OPTION SERIAL STATUS LINE COMMAND...: against an
# instrument made with OPTION, COMMAND exits with STATUS and says LINE.
# (its variables are its own: sh has none local, and plug sets "name")
misbehaving() {
    what=$1 option=$2 serial=$3 want=$4 line=$5
    shift 5
    plug "m$serial" "$option" "$serial" || not_ok "$what: the instrument plugs in"
    "$@" >"m$serial-run.out" 2>&1
    status=$?
    if [ $status -eq "$want" ] && grep -qxF "$line" "m$serial-run.out"; then
        ok "$what: $line, exit $want"
    else
        not_ok "$what (status $status)"
        show "m$serial-run.out"
    fi
    unplug "$plugged_pid"
}
misbehaving "read from an instrument that does not answer" --no-reply 18000004 \
    1 "ОШИБКА! Нет связи с прибором" limerctl read
misbehaving "apply to an instrument that ignores writes" --ignore-writes 18000005 \
    1 "ОШИБКА! Прибор не принял записанные значения" limerctl apply first.toml

plug flaky --unplug-after 3 --replug-after 500 18000006 || not_ok "a flaky instrument plugs in"
limerctl read >flaky-lost.out 2>&1
lost=$?
back=1
wait_count flaky.out '^plugged in: .*18000006' 2 30 && back=0
limerctl read >flaky-back.out 2>&1
status=$?
if [ $lost -eq 1 ] && [ $back -eq 0 ] && [ $status -eq 0 ]; then
    ok "an instrument pulled out after three reports and plugged back: the read fails, the next works"
else
    not_ok "an instrument pulled out and plugged back (statuses $lost, $back, $status)"
    show flaky.out
    show flaky-lost.out
    show flaky-back.out
fi
unplug "$plugged_pid"

# ---- An ordinary user on a node only root may open ---------------------
plug denied 18000001 || not_ok "the virtual instrument plugs in again"
chown 0:0 "$plugged_node" && chmod 0600 "$plugged_node"
# The user "operator" of the machine's /etc/passwd; the words are simple.
as_user() { su -s /bin/sh -c "cd /tmp && exec $*" operator; }

as_user /opt/limer/bin/limerctl list >user-list.out 2>&1
status=$?
if [ $status -eq 3 ] && [ "$(cat user-list.out)" = "$plugged_node  0483:9912  18000001  24  нет доступа к устройству" ]; then
    ok "list as a user without access: exit 3 and the access line"
else
    not_ok "list as a user without access (status $status)"
    show user-list.out
fi

as_user /opt/limer/bin/limerctl read >user-read.out 2>&1
status=$?
if [ $status -eq 3 ] \
    && [ "$(cat user-read.out)" = "Прибор ЛИМЕР подключен, но открыть его не удалось: нет доступа к устройству" ]; then
    ok "read as a user without access: exit 3 and the access line"
else
    not_ok "read as a user without access (status $status)"
    show user-read.out
fi

as_user /opt/limer/bin/limer-virtual-instrument 18000002 >user-virtual.out 2>&1
status=$?
if [ $status -eq 3 ] && [ "$(wc -l <user-virtual.out)" -eq 1 ] && grep -q 'no access to /dev/uhid' user-virtual.out; then
    ok "limer-virtual-instrument without /dev/uhid: exit 3 and one line"
else
    not_ok "limer-virtual-instrument without /dev/uhid (status $status)"
    show user-virtual.out
fi
unplug "$plugged_pid"

plug given --user operator 18000003 || not_ok "the virtual instrument plugs in for operator"
as_user /opt/limer/bin/limerctl list >user-given.out 2>&1
status=$?
if [ $status -eq 0 ] && [ "$(cat user-given.out)" = "$plugged_node  0483:9912  18000003  24" ]; then
    ok "list as the user the node was given to (--user)"
else
    not_ok "list as the user the node was given to (status $status)"
    show user-given.out
    ls -l "$plugged_node" | sed 's/^/  | /'
fi
unplug "$plugged_pid"

# ---- The station: three instruments one after another, the middle one ---
# ---- pulled out part-way ----------------------------------------------
limerctl apply first.toml --each --record record.csv --count 3 >station.out 2>station.err &
station=$!
for serial in 18000011 18000012 18000013; do
    if [ $serial = 18000012 ]; then
        plug "s$serial" --unplug-after 5 $serial || not_ok "station instrument $serial plugs in"
    else
        plug "s$serial" $serial || not_ok "station instrument $serial plugs in"
    fi
    wait_for station.out "^$serial " 120 || not_ok "the station handles $serial"
    unplug "$plugged_pid"
done
wait $station
status=$?
results=$(awk -F, 'NR > 1 { printf "%s %s;", $2, $5 }' record.csv 2>/dev/null)
if [ $status -eq 1 ] && [ "$results" = "18000011 done;18000012 failed;18000013 done;" ]; then
    ok "station record: done, failed, done"
else
    not_ok "station (status $status): $results"
    show station.out
    show station.err
    show record.csv
fi

[ $failures -eq 0 ]
