#!/bin/sh
# Cross-builds limerctl, the device link and the page logic for 64-bit
# Windows with Debian's MinGW-w64 and runs their tests under Wine, headless,
# in a Wine prefix of the build's own. scripts/install-deps.sh installs what
# it needs: g++-mingw-w64-x86-64-posix, wine64, and the deb-src entry that
# hidapi's source package comes through.
set -eu
cd "$(dirname "$0")/.."
dir=${1:-build/windows}
JOBS=$(nproc 2>/dev/null || echo 2)

hidapi=$(scripts/fetch-hidapi-source.sh build/windows-deps)

# No build type: no optimisation and no debug information, the quickest
# build of what is only tested here.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE= -DLIMER_WERROR=ON \
    -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/mingw-w64-x86_64.cmake \
    -DLIMER_BUILD_APP=OFF -DLIMER_HIDAPI_SOURCE_DIR="$(pwd)/$hidapi"
cmake --build "$dir" -j "$JOBS"

wine=$(sed -n 's/^LIMER_WINE:FILEPATH=//p' "$dir/CMakeCache.txt")
[ -n "$wine" ] || { echo "wine64 was not found" >&2; exit 1; }
WINEPREFIX=$(pwd)/$dir/wineprefix
WINEDEBUG=-all
WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES
unset DISPLAY
# One wine server serves every test and is stopped at the end, so that no
# server started by a test is left holding its output open; the prefix is
# made once, before the tests start side by side.
wineserver=$(dirname "$wine")/wineserver
mkdir -p "$WINEPREFIX"
"$wineserver" -p >/dev/null 2>&1 || true  # one may be running already
trap '"$wineserver" -k >/dev/null 2>&1 || true' EXIT
"$wine" wineboot --init
ctest --test-dir "$dir" --output-on-failure -j "$JOBS"
