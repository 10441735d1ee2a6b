#!/bin/sh
# Installs the Debian 12 packages this project builds, tests and runs with.
# Only missing packages are installed; nothing is fetched from outside Debian.
set -eu

PACKAGES="
build-essential
cmake
ninja-build
pkg-config
dpkg-dev
file
qt6-base-dev
libhidapi-dev
libxcb1-dev
libxcb-keysyms1-dev
googletest
libgtest-dev
libgmock-dev
libcli11-dev
libtomlplusplus-dev
nlohmann-json3-dev
xvfb
xauth
xdotool
x11-apps
imagemagick
librsvg2-bin
desktop-file-utils
fonts-dejavu-core
udev
"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
echo "Installing:$missing"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
# shellcheck disable=SC2086
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
