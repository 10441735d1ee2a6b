#!/bin/sh
# Builds the Debian package, installs it as a user would on Debian 12, checks
# what landed, starts the installed program with the simulated instrument
# under Xvfb until it reports the instrument, and removes the package again.
# Installs into the running system: meant for a throwaway machine or CI.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi

BUILD=build/package
FOUND_LINE="Обнаружен подключенный прибор ЛИМЕР 24-й серии"
WAIT_SECONDS=20

fail() {
    echo "test-package: FAILED: $*" >&2
    exit 1
}

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLIMER_BUILD_TESTS=OFF
cmake --build "$BUILD" -j "$(nproc 2>/dev/null || echo 2)"
rm -f "$BUILD"/limer-config_*.deb
cmake --build "$BUILD" --target package

set -- "$BUILD"/limer-config_*.deb
{ [ $# -eq 1 ] && [ -f "$1" ]; } || fail "expected one limer-config_<version>_<arch>.deb in $BUILD"
DEB=$(pwd)/$1
echo "test-package: built $(basename "$DEB")"

depends=$(dpkg-deb -f "$DEB" Depends)
echo "test-package: Depends: $depends"
for lib in libqt6widgets6 libhidapi-hidraw0 qt6-qpa-plugins; do
    echo "$depends" | grep -q "$lib" || fail "Depends does not name $lib"
done
[ "$(dpkg-deb -f "$DEB" Section)" = utils ] || fail "section is not utils"

SCRATCH=$(mktemp -d)
installed=""
cleanup() {
    if [ -n "$installed" ]; then
        $SUDO env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q limer-config >/dev/null || true
    fi
    rm -rf "$SCRATCH"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$DEB"
installed=yes

for f in /usr/bin/limer-config \
         /usr/share/applications/limer-config.desktop \
         /usr/share/icons/hicolor/scalable/apps/limer-config.svg \
         /usr/share/icons/hicolor/256x256/apps/limer-config.png \
         /usr/lib/udev/rules.d/70-limer.rules; do
    [ -f "$f" ] || fail "$f was not installed"
    dpkg -S "$f" >/dev/null 2>&1 || fail "$f does not belong to the package"
done
[ -x /usr/bin/limer-config ] || fail "/usr/bin/limer-config is not executable"

# udev reads every rules file on `udevadm test`; it names the file and line
# of anything it cannot use.
if command -v udevadm >/dev/null 2>&1; then
    udevadm test --action=add /sys/class/net/lo >"$SCRATCH/udev.log" 2>&1 || true
    grep -q "Reading rules file: /usr/lib/udev/rules.d/70-limer.rules" "$SCRATCH/udev.log" \
        || fail "udev did not read the installed rule"
    if grep "70-limer.rules:" "$SCRATCH/udev.log"; then
        fail "udev does not accept the installed rule"
    fi
fi

QT_QPA_PLATFORM=offscreen /usr/bin/limer-config --version | grep -q "$(dpkg-deb -f "$DEB" Version)" \
    || fail "--version does not print the package version"

# The installed program, not the build tree's, with the simulated instrument.
EVENTS="$SCRATCH/events.log"
cat >"$SCRATCH/run.sh" <<EOF
#!/bin/sh
cd "$SCRATCH"
/usr/bin/limer-config --simulate --event-log "$EVENTS" &
pid=\$!
n=0
while [ \$n -lt $((WAIT_SECONDS * 10)) ]; do
    if grep -qF "$FOUND_LINE" "$EVENTS" 2>/dev/null; then
        # Closes the window as its close button would; it must end cleanly.
        kill -TERM \$pid
        ( sleep 10; kill -KILL \$pid 2>/dev/null ) &
        wait \$pid
        rc=\$?
        [ \$rc -eq 0 ] || echo "the program ended with status \$rc after SIGTERM"
        exit \$rc
    fi
    kill -0 \$pid 2>/dev/null || { echo "the program exited early"; exit 1; }
    sleep 0.1
    n=\$((n + 1))
done
kill -KILL \$pid
exit 1
EOF
chmod +x "$SCRATCH/run.sh"
# A user's session starts the program with nothing but its own environment.
env -u QT_QPA_PLATFORM HOME="$SCRATCH" xvfb-run -a -s "-screen 0 1024x768x24" "$SCRATCH/run.sh" \
    || { cat "$EVENTS" 2>/dev/null; fail "no \"$FOUND_LINE\" within $WAIT_SECONDS s"; }
echo "test-package: the installed program logged: $(grep -F "$FOUND_LINE" "$EVENTS")"

$SUDO env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q limer-config
installed=""
for f in /usr/bin/limer-config /usr/lib/udev/rules.d/70-limer.rules; do
    [ ! -e "$f" ] || fail "$f is still there after removal"
done
echo "test-package: passed"
