#!/bin/sh
# The kernel stage: the real USB path (hidapi, /dev/hidraw*, the Linux
# kernel's HID core) tested against virtual instruments (uhid), in a virtual
# machine so that nothing is plugged into this one.
#
#   scripts/test-kernel.sh [BUILD_DIR]      (default build/test)
#
# Builds the programs under test in BUILD_DIR, fetches Debian's own kernel
# package with apt-get download and unpacks it there (it is never installed
# on this machine), makes an initramfs of busybox, the kernel's hid,
# hid-generic and uhid modules, the programs and the shared libraries they
# load, and boots it under QEMU: software emulation, one CPU, 512 MB, no
# network. Inside, tests/kernel/guest_init.sh runs the device-layer tests,
# the limerctl checks and the window checks, and says each result on the
# serial console; this script fails when any failed, names them, and says
# how long it took.
#
# LIMER_KERNEL_ACCEL=kvm asks QEMU for KVM instead of software emulation
# (faster where /dev/kvm works; a machine with a /dev/kvm that hangs exists,
# so software emulation is the default). LIMER_KERNEL_TIMEOUT (seconds,
# default 600; a passing run takes one or two minutes) bounds the virtual
# machine's run.
set -eu
cd "$(dirname "$0")/.."
started=$(date +%s)
BUILD=${1:-build/test}
STAGE=$BUILD/kernel-stage
ACCEL=${LIMER_KERNEL_ACCEL:-tcg}
TIMEOUT=${LIMER_KERNEL_TIMEOUT:-600}
JOBS=$(nproc 2>/dev/null || echo 2)

say() { echo "test-kernel: $*"; }
took() { echo "test-kernel: took $(($(date +%s) - started)) s"; }
fail() {
    echo "test-kernel: FAILED: $*" >&2
    took
    exit 1
}

for tool in qemu-system-x86_64 busybox cpio lz4 objcopy ldd apt-get dpkg-deb; do
    command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (scripts/install-deps.sh installs it)"
done
busybox=$(command -v busybox)
file -L "$busybox" | grep -q 'statically linked' || fail "$busybox is not the static busybox (busybox-static)"
[ "$(dpkg --print-architecture)" = amd64 ] || fail "the stage boots Debian's amd64 kernel; this is $(dpkg --print-architecture)"
if [ "$ACCEL" = tcg ] && [ -e /dev/kvm ]; then
    say "/dev/kvm is there but not used (software emulation; LIMER_KERNEL_ACCEL=kvm to use it)"
fi

# ---- The programs under test ---------------------------------------------
if [ ! -f "$BUILD/build.ninja" ]; then
    cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLIMER_WERROR=ON
fi
cmake --build "$BUILD" -j "$JOBS" --target kernel-stage-programs

# ---- Debian's kernel, downloaded and unpacked, never installed -----------
mkdir -p "$STAGE/debs"
download() {
    (cd "$STAGE/debs" && apt-get download -q "$@" 2>&1) | grep -v '^W: Download is performed unsandboxed' >&2 || true
}
# The kernel package the metapackage names now, or nothing when apt cannot
# tell (no network, stale lists).
current_kernel() {
    rm -f "$STAGE"/debs/linux-image-amd64_*.deb
    download linux-image-amd64
    if ! ls "$STAGE"/debs/linux-image-amd64_*.deb >/dev/null 2>&1 && [ "$(id -u)" -eq 0 ]; then
        say "apt's lists look stale; updating them" >&2
        DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null || true
        download linux-image-amd64
    fi
    for meta in "$STAGE"/debs/linux-image-amd64_*.deb; do
        # It depends on the kernel's own package: "linux-image-6.1.0-N-amd64 (= V)".
        [ -f "$meta" ] && dpkg-deb -f "$meta" Depends | sed -n 's/^\(linux-image-[^ ,]*\) (= \([^)]*\)).*/\1=\2/p'
    done
    true
}
image=$(current_kernel)
if [ -n "$image" ]; then
    image_deb="$STAGE/debs/${image%%=*}_$(echo "${image#*=}" | sed 's/:/%3a/')_amd64.deb"
    [ -f "$image_deb" ] || download "$image"
    [ -f "$image_deb" ] || fail "apt-get download $image fetched nothing"
    kroot="$STAGE/${image%%=*}_${image#*=}"
    if [ ! -d "$kroot/boot" ]; then
        rm -rf "$kroot.tmp"
        dpkg-deb -x "$image_deb" "$kroot.tmp"
        mv "$kroot.tmp" "$kroot"
    fi
else
    # Offline: the kernel unpacked by an earlier run, if any.
    kroot=$(ls -d "$STAGE"/linux-image-*/boot 2>/dev/null | sort -V | tail -n 1)
    [ -n "$kroot" ] || fail "apt-get download linux-image-amd64 failed and no kernel was fetched before"
    kroot=${kroot%/boot}
    image=${kroot##*/}
    image="${image%%_*}=${image#*_}"
    say "apt could not name the current kernel; using the one fetched before"
fi
set -- "$kroot"/boot/vmlinuz-*
vmlinuz=$1
[ -f "$vmlinuz" ] || fail "no vmlinuz in $kroot"
kver=${vmlinuz##*/vmlinuz-}
say "kernel $kver (${image#*=}), accelerator $ACCEL"

# ---- The initramfs -------------------------------------------------------
root="$STAGE/initramfs"
rm -rf "$root"
mkdir -p "$root/bin" "$root/dev" "$root/proc" "$root/sys" "$root/tmp" "$root/etc" \
    "$root/opt/limer/bin" "$root/opt/limer/checks" "$root/opt/limer/modules" "$root/usr/lib" "$root/usr/lib64"
# Debian's merged /usr: libraries are found under /lib as under /usr/lib.
ln -s usr/lib "$root/lib"
ln -s usr/lib64 "$root/lib64"
cp "$busybox" "$root/bin/busybox"
cp tests/kernel/guest_init.sh "$root/init"
chmod 0755 "$root/init"
cp tests/kernel/guest_common.sh tests/kernel/limerctl_checks.sh tests/kernel/window_checks.sh "$root/opt/limer/checks/"
printf 'root:x:0:0:root:/tmp:/bin/sh\noperator:x:1000:1000:operator:/tmp:/bin/sh\n' >"$root/etc/passwd"
printf 'root:x:0:\noperator:x:1000:\n' >"$root/etc/group"

# Modules with what they depend on, each after its dependencies.
modules="$kroot/lib/modules/$kver"
: >"$root/opt/limer/modules/load-order"
add_module() {
    grep -qx "$1" "$root/opt/limer/modules/load-order" && return 0
    pattern=$(echo "$1" | sed 's/[-_]/[-_]/g')
    file=$(find "$modules" -regex ".*/$pattern\.ko\(\.xz\)?" | head -n 1)
    [ -n "$file" ] || fail "the kernel has no module $1"
    target="$root/opt/limer/modules/$1.ko"
    case $file in
    *.xz) xz -dc "$file" >"$target" ;;
    *) cp "$file" "$target" ;;
    esac
    deps=$(objcopy -O binary --only-section=.modinfo "$target" /dev/stdout | tr '\0' '\n' | sed -n 's/^depends=//p')
    for dep in $(echo "$deps" | tr ',' ' '); do
        add_module "$dep"
    done
    echo "$1" >>"$root/opt/limer/modules/load-order"
}
for m in hid hid-generic uhid; do
    add_module "$m"
done

# The programs, with debugging sections left behind, and their libraries.
add_libraries() {
    ldd "$1" | sed -n 's/.*=> \(\/[^ ]*\) .*/\1/p; s/^[[:space:]]*\(\/[^ ]*\) (.*/\1/p' | while read -r lib; do
        dir=$(realpath "$(dirname "$lib")")
        [ -f "$root$dir/${lib##*/}" ] && continue
        mkdir -p "$root$dir"
        cp -L "$lib" "$root$dir/${lib##*/}"
    done
}
for program in src/app/limer-config src/cli/limerctl src/virtual/limer-virtual-instrument \
    tests/kernel/kernel_device_tests tests/kernel/kernel_window_tests; do
    [ -x "$BUILD/$program" ] || fail "$BUILD/$program was not built"
    objcopy --strip-debug "$BUILD/$program" "$root/opt/limer/bin/${program##*/}"
    add_libraries "$BUILD/$program"
done
# Qt loads its platform plugin at run time; the window runs offscreen.
offscreen=$(find /usr/lib -path '*/qt6/plugins/platforms/libqoffscreen.so' | head -n 1)
[ -n "$offscreen" ] || fail "Qt's offscreen platform plugin is missing (qt6-base-dev)"
mkdir -p "$root$(dirname "$offscreen")"
cp "$offscreen" "$root$offscreen"
add_libraries "$offscreen"

# Compressed, so that the archive and what it unpacks to both fit in the
# machine's memory (a sanitizer build's programs are twice the size); lz4,
# which the emulated processor unpacks in a second where gzip takes ten.
image_file="$STAGE/initramfs.cpio.lz4"
(cd "$root" && find . | cpio -o -H newc --quiet) | lz4 -l -1 -q >"$image_file"
say "initramfs $(du -sm "$root" | cut -f1) MB, $(($(wc -c <"$image_file") / 1048576)) MB compressed," \
    "modules: $(tr '\n' ' ' <"$root/opt/limer/modules/load-order")"

# ---- The run -------------------------------------------------------------
console="$STAGE/console.log"
if [ "$ACCEL" = kvm ]; then
    machine="-accel kvm -cpu host"
else
    machine="-accel tcg -cpu max"
fi
say "booting; the console follows"
booted=$(date +%s)
# shellcheck disable=SC2086
timeout "$TIMEOUT" qemu-system-x86_64 $machine -smp 1 -m 512 -nic none \
    -display none -monitor none -serial stdio -no-reboot \
    -kernel "$vmlinuz" -initrd "$image_file" \
    -append "console=ttyS0 panic=-1 quiet" </dev/null 2>&1 | tee "$console" || true
say "the virtual machine ran $(($(date +%s) - booted)) s"

sed -i 's/\r$//' "$console"
result=$(sed -n 's/^LIMER-KERNEL-RESULT: //p' "$console" | tail -n 1)
grep -a '^not ok - ' "$console" | sed 's/^/test-kernel: /' || true
case $result in
pass) ;;
"") fail "the virtual machine gave no result (timed out after $TIMEOUT s, or crashed): see $console" ;;
*) fail "${result#fail:}" ;;
esac
say "passed: $(grep -ac '^ok - ' "$console") checks and the device-layer tests"
took
