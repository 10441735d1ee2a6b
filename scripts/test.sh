#!/bin/sh
# Builds everything with warnings as errors and runs all tests, then does the
# same with AddressSanitizer and UndefinedBehaviorSanitizer, and once more with
# ThreadSanitizer; then cross-built for Windows and tested under Wine where
# the toolchain is installed, the real USB path on the Linux kernel under
# QEMU where it is installed, and finally, as root, as the Debian package.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh

JOBS=$(nproc 2>/dev/null || echo 2)

# The house style is .clang-format's; a file that strays fails the run here,
# before anything is built. `scripts/format.sh` applies it.
scripts/format.sh --check

# run_suite DIR [CMAKE OPTIONS...] [-E REGEX]: configure, build, run ctest.
run_suite() {
    dir=$1
    shift
    exclude=
    options=
    while [ $# -gt 0 ]; do
        if [ "$1" = -E ]; then
            exclude=$2
            shift 2
        else
            options="$options $1"
            shift
        fi
    done
    # shellcheck disable=SC2086
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLIMER_WERROR=ON $options
    cmake --build "$dir" -j "$JOBS"
    if [ -n "$exclude" ]; then
        ctest --test-dir "$dir" --output-on-failure -j "$JOBS" -E "$exclude"
    else
        ctest --test-dir "$dir" --output-on-failure -j "$JOBS"
    fi
}

run_suite build/test
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions=$(pwd)/scripts/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite build/sanitize -DLIMER_SANITIZE=ON

# ThreadSanitizer watches the window and the device worker. The tests on a
# real X server are left out here: the X libraries hand their own data
# between threads in ways it cannot follow; they run in the two builds above.
TSAN_OPTIONS="suppressions=$(pwd)/scripts/tsan.supp:halt_on_error=1:die_after_fork=0" \
    run_suite build/tsan -DLIMER_TSAN=ON -E "e2e|x11"

# Windows: limerctl, the device link and the page logic cross-built with
# MinGW-w64 and tested under Wine, where the two are installed.
if command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 \
    && { command -v wine64 >/dev/null 2>&1 || [ -x /usr/lib/wine/wine64 ]; }; then
    scripts/test-windows.sh build/windows
else
    echo "Skipping the Windows stage: the MinGW-w64 cross compiler or Wine is missing"
fi

# The real USB path (hidapi, /dev/hidraw*, the Linux kernel's HID core)
# against virtual instruments in a virtual machine, with the programs the
# first build made.
if command -v qemu-system-x86_64 >/dev/null 2>&1; then
    scripts/test-kernel.sh build/test
else
    echo "Skipping the kernel stage: QEMU (qemu-system-x86) is missing"
fi

# The Debian package: built, installed into this system, started and removed.
if [ "$(id -u)" -eq 0 ]; then
    scripts/test-package.sh
else
    echo "Skipping the package test: it installs into the system and needs root"
fi
