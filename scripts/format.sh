#!/bin/sh
# Applies .clang-format to every C++ file in the repository; with --check,
# changes nothing and fails when a file is not formatted.
set -eu
cd "$(dirname "$0")/.."
if [ "${1:-}" = --check ]; then
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
else
    git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format -i
fi
