#!/bin/sh
# Builds the two Debian packages and has lintian look at them; installs
# limerctl alone as a headless provisioning station would and runs it, then
# limer-config beside it as a desktop would, starts the installed window with
# the simulated instrument under Xvfb until it reports the instrument, and
# removes both packages again. Installs into the running system: meant for a
# throwaway machine or CI.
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
rm -f "$BUILD"/limer-config_*.deb "$BUILD"/limerctl_*.deb
cmake --build "$BUILD" --target package

one_deb() {
    set -- "$BUILD"/"$1"_*.deb
    { [ $# -eq 1 ] && [ -f "$1" ]; } || fail "expected one $1_<version>_<arch>.deb in $BUILD"
    echo "$(pwd)/$1"
}
CTL_DEB=$(one_deb limerctl)
DEB=$(one_deb limer-config)
echo "test-package: built $(basename "$CTL_DEB") and $(basename "$DEB")"

# A headless station: limerctl pulls in neither Qt's widgets nor a display.
depends=$(dpkg-deb -f "$CTL_DEB" Depends)
echo "test-package: limerctl Depends: $depends"
echo "$depends" | grep -q libhidapi-hidraw0 || fail "limerctl's Depends does not name libhidapi-hidraw0"
for lib in libqt6widgets6 libqt6gui6 qt6-qpa-plugins libx11 libxcb; do
    if echo "$depends" | grep -q "$lib"; then
        fail "limerctl depends on $lib"
    fi
done
depends=$(dpkg-deb -f "$DEB" Depends)
echo "test-package: limer-config Depends: $depends"
for lib in libqt6widgets6 qt6-qpa-plugins "limerctl (= $(dpkg-deb -f "$CTL_DEB" Version))"; do
    echo "$depends" | grep -qF "$lib" || fail "limer-config's Depends does not name $lib"
done
for deb in "$CTL_DEB" "$DEB"; do
    [ "$(dpkg-deb -f "$deb" Section)" = utils ] || fail "$(basename "$deb"): section is not utils"
done

# lintian's errors fail the run; its warnings are shown.
if command -v lintian >/dev/null 2>&1; then
    for deb in "$CTL_DEB" "$DEB"; do
        lintian --fail-on error "$deb" || fail "lintian finds errors in $(basename "$deb")"
    done
fi

SCRATCH=$(mktemp -d)
installed=""
cleanup() {
    if [ -n "$installed" ]; then
        $SUDO env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q limer-config limerctl >/dev/null || true
    fi
    rm -rf "$SCRATCH"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$CTL_DEB"
installed=yes
for f in /usr/bin/limerctl \
         /usr/share/man/man1/limerctl.1.gz \
         /usr/share/bash-completion/completions/limerctl \
         /usr/share/fish/vendor_completions.d/limerctl.fish \
         /usr/share/doc/limerctl/copyright \
         /usr/lib/udev/rules.d/70-limer.rules; do
    [ -f "$f" ] || fail "$f was not installed"
    dpkg -S "$f" 2>/dev/null | grep -q '^limerctl:' || fail "$f does not belong to limerctl"
done
[ ! -e /usr/bin/limer-config ] || fail "limerctl's package brought the window"
# The installed limerctl on a machine with no display at all.
env -u DISPLAY -u WAYLAND_DISPLAY HOME="$SCRATCH" /usr/bin/limerctl --version \
    | grep -qx "limerctl $(dpkg-deb -f "$CTL_DEB" Version)" || fail "limerctl --version does not print its version"
(cd "$SCRATCH" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$SCRATCH" /usr/bin/limerctl read --simulate -o p.toml \
    && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$SCRATCH" /usr/bin/limerctl apply p.toml --each --count 2 \
        --record station.csv --simulate=18000001,18000002 >station.out) \
    || fail "the installed limerctl did not read and apply a profile"
[ "$(grep -c ',done,' "$SCRATCH/station.csv")" -eq 2 ] || fail "the installed station did not record two instruments"
echo "test-package: the installed limerctl configured: $(tr '\n' ';' <"$SCRATCH/station.out")"

$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$DEB"
for f in /usr/bin/limer-config \
         /usr/share/applications/limer-config.desktop \
         /usr/share/icons/hicolor/scalable/apps/limer-config.svg \
         /usr/share/icons/hicolor/256x256/apps/limer-config.png \
         /usr/share/doc/limer-config/copyright; do
    [ -f "$f" ] || fail "$f was not installed"
    dpkg -S "$f" 2>/dev/null | grep -q '^limer-config:' || fail "$f does not belong to limer-config"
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

# Removing the window leaves the station as it was.
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q limer-config
[ ! -e /usr/bin/limer-config ] || fail "/usr/bin/limer-config is still there after its removal"
[ -x /usr/bin/limerctl ] && [ -f /usr/lib/udev/rules.d/70-limer.rules ] \
    || fail "removing limer-config took limerctl or the rule with it"
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get remove -y -q limerctl
installed=""
for f in /usr/bin/limerctl /usr/lib/udev/rules.d/70-limer.rules; do
    [ ! -e "$f" ] || fail "$f is still there after removal"
done
echo "test-package: passed"
