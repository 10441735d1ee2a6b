#!/bin/sh
# Builds everything with warnings as errors and runs all tests, then does the
# same with AddressSanitizer and UndefinedBehaviorSanitizer.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh

JOBS=$(nproc 2>/dev/null || echo 2)

run_suite() {
    dir=$1
    shift
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DLIMER_WERROR=ON "$@"
    cmake --build "$dir" -j "$JOBS"
    ctest --test-dir "$dir" --output-on-failure -j "$JOBS"
}

run_suite build/test
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
LSAN_OPTIONS=suppressions=$(pwd)/scripts/lsan.supp:print_suppressions=0 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    run_suite build/sanitize -DLIMER_SANITIZE=ON

# Windows: limerctl, the device link and the page logic cross-built with
# MinGW-w64 and tested under Wine, where the two are installed.
if command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 \
    && { command -v wine64 >/dev/null 2>&1 || [ -x /usr/lib/wine/wine64 ]; }; then
    scripts/test-windows.sh build/windows
else
    echo "Skipping the Windows stage: the MinGW-w64 cross compiler or Wine is missing"
fi

# The Debian package: built, installed into this system, started and removed.
if [ "$(id -u)" -eq 0 ]; then
    scripts/test-package.sh
else
    echo "Skipping the package test: it installs into the system and needs root"
fi
