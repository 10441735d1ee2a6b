#!/bin/sh
# Fetches and unpacks Debian's hidapi source package into DIR (once), at the
# version of the libhidapi-dev this machine builds the Linux program with,
# and prints the unpacked tree's path. The Windows build compiles its
# windows/hid.c; apt checks the files against Debian's signed index.
set -eu
dir=$1
version=$(dpkg-query -W -f='${Version}' libhidapi-dev)
upstream=${version%-*}
tree="$dir/hidapi-$upstream"
if [ ! -f "$tree/windows/hid.c" ]; then
    mkdir -p "$dir"
    (cd "$dir" && apt-get source -q "hidapi=$version" >&2)
fi
[ -f "$tree/windows/hid.c" ] || { echo "hidapi's source is not in $tree" >&2; exit 1; }
echo "$tree"
