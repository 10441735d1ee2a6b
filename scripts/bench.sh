#!/bin/sh
# Builds the release build with the benchmark and runs it on a virtual X
# screen (Xvfb). It prints each figure's spread over the runs against its
# target; the exit status is 1 when a target was missed, 2 when something
# could not be measured. Arguments go to limer-bench, for example:
#   scripts/bench.sh --runs 11 --only operations
# BENCH_DISPLAY=:N runs it on an X server already running instead.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLIMER_BUILD_TESTS=OFF -DLIMER_BUILD_BENCH=ON
cmake --build build/release -j "$(nproc 2>/dev/null || echo 2)" --target limer-config limerctl limer-bench

BENCH=$(pwd)/build/release/bench/limer-bench
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT

# No user settings, and the same screen every time.
if [ -n "${BENCH_DISPLAY:-}" ]; then
    env -u QT_QPA_PLATFORM DISPLAY="$BENCH_DISPLAY" XDG_CONFIG_HOME="$SCRATCH/config" LANG=C.UTF-8 \
        "$BENCH" "$@"
else
    env -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$SCRATCH/config" LANG=C.UTF-8 \
        xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" "$BENCH" "$@"
fi
