#!/bin/sh
# Installs the Debian 12 packages this project builds, tests and runs with.
# Only missing packages are installed; nothing is fetched from outside Debian.
set -eu

PACKAGES="
build-essential
cmake
clang-format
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
x11-utils
openbox
dbus-daemon
at-spi2-core
python3-pyatspi
tzdata
imagemagick
librsvg2-bin
desktop-file-utils
mandoc
lintian
fonts-dejavu-core
udev
g++-mingw-w64-x86-64-posix
wine64
qemu-system-x86
busybox-static
cpio
lz4
"

# hidapi's Windows backend is built from Debian's hidapi source package, so
# apt needs a deb-src entry for Debian's archive: the same URIs, suites,
# components and key as the machine's own Debian entry, and nothing else.
DEB_SRC=/etc/apt/sources.list.d/limer-debian-src.sources
debian_src_entry() {
    # The first deb822 stanza whose URIs name Debian's archive itself (not
    # its security archive), copied with Types: deb-src.
    cat /etc/apt/sources.list.d/*.sources 2>/dev/null | awk '
        function flush() {
            if (!done && deb && uris ~ /\/debian\/?$/ && suites != "") {
                print "Types: deb-src"; print "URIs: " uris; print "Suites: " suites
                print "Components: " comps
                if (key != "") print "Signed-By: " key
                done = 1
            }
            deb = 0; uris = suites = comps = key = ""
        }
        /^[ \t]*$/ { flush(); next }
        /^Types:/ && / deb( |$)/ { deb = 1 }
        /^URIs:/ { uris = $2 }
        /^Suites:/ { sub(/^Suites:[ \t]*/, ""); suites = $0 }
        /^Components:/ { sub(/^Components:[ \t]*/, ""); comps = $0 }
        /^Signed-By:/ { key = $2 }
        END { flush() }'
}

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing="$missing $p"
    fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

if [ ! -e "$DEB_SRC" ] && ! grep -rqs '^Types:.*deb-src' /etc/apt/sources.list.d/ \
    && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    entry=$(debian_src_entry)
    if [ -n "$entry" ]; then
        echo "Adding Debian's source packages to apt: $DEB_SRC"
        printf '%s\n' "$entry" | $SUDO tee "$DEB_SRC" >/dev/null
        $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
    else
        echo "No Debian deb822 entry found: hidapi's source cannot be fetched for the Windows build"
    fi
fi

[ -z "$missing" ] && exit 0

echo "Installing:$missing"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
# shellcheck disable=SC2086
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
