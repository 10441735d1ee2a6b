#!/bin/busybox sh
# /init of the kernel stage's virtual machine (scripts/test-kernel.sh): loads
# the HID modules, runs every check on the real USB path and says each
# result on the serial console, then powers the machine off.
/bin/busybox --install -s /bin
export PATH=/opt/limer/bin:/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp
chmod 1777 /tmp
# Only what the checks print reaches the console, not the kernel's notes.
echo 1 >/proc/sys/kernel/printk

finish() {
    echo "LIMER-KERNEL-RESULT: $1"
    sync
    poweroff -f
}

while read -r module; do
    insmod "/opt/limer/modules/$module.ko" || finish "fail: the kernel module $module did not load"
done </opt/limer/modules/load-order
[ -c /dev/uhid ] || finish "fail: no /dev/uhid after the modules loaded"
echo "limer-kernel: $(uname -r), $(nproc) CPU, up $(cut -d' ' -f1 /proc/uptime) s"

failed=""
run() {
    name=$1
    shift
    started=$(cut -d' ' -f1 /proc/uptime)
    echo "=== $name"
    # A check that hangs must not hold the machine: the stage waits for it.
    if timeout -s KILL 300 "$@"; then
        echo "=== $name: passed ($started s to $(cut -d' ' -f1 /proc/uptime) s)"
    else
        echo "=== $name: FAILED"
        failed="$failed $name"
    fi
}
run device-layer kernel_device_tests --gtest_color=no
run limerctl sh /opt/limer/checks/limerctl_checks.sh
run window sh /opt/limer/checks/window_checks.sh

# What the kernel had to say about the HID devices, for the record.
dmesg | grep -iE 'hid|uhid' | grep -ivE 'hidraw[0-9]+: (USB|BLUETOOTH) HID|new (USB|HID) device' | tail -n 20

if [ -z "$failed" ]; then
    finish pass
else
    finish "fail:$failed"
fi
