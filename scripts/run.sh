#!/bin/sh
# Builds the program and starts it. Arguments are passed on to the program;
# without any it starts with the simulated instrument.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLIMER_BUILD_TESTS=OFF
cmake --build build/release -j "$(nproc 2>/dev/null || echo 2)"
if [ $# -eq 0 ]; then
    set -- --simulate
fi
exec build/release/src/app/limer-config "$@"
