#!/bin/sh
# Makes docs/screenshot.png: builds the program, starts it with the simulated
# instrument on a virtual X screen, waits until it has found the instrument,
# and takes the window's picture. Run it again whenever the window changes.
set -eu
cd "$(dirname "$0")/.."
scripts/install-deps.sh

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DLIMER_BUILD_TESTS=OFF
cmake --build build/release -j "$(nproc 2>/dev/null || echo 2)"

OUT=$(pwd)/docs/screenshot.png
PROGRAM=$(pwd)/build/release/src/app/limer-config
SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
mkdir -p docs

cat >"$SCRATCH/shoot.sh" <<EOF
#!/bin/sh
# Runs inside the virtual X screen.
events="$SCRATCH/events.log"
"$PROGRAM" --simulate --event-log "\$events" &
pid=\$!
stop() { kill -TERM \$pid 2>/dev/null; wait \$pid 2>/dev/null; }
n=0
until grep -qF "Обнаружен подключенный прибор ЛИМЕР" "\$events" 2>/dev/null; do
    n=\$((n + 1))
    if [ \$n -gt 200 ] || ! kill -0 \$pid 2>/dev/null; then
        echo "screenshot: the program did not report the instrument" >&2
        stop
        exit 1
    fi
    sleep 0.1
done
# Let the enabled controls and the Wi-Fi tab be painted.
sleep 1
window=\$(xdotool search --sync --onlyvisible --pid \$pid | head -n 1)
eval "\$(xdotool getwindowgeometry --shell "\$window")"
import -window root -crop "\${WIDTH}x\${HEIGHT}+\${X}+\${Y}" +repage "$SCRATCH/shot.png"
stop
EOF
chmod +x "$SCRATCH/shoot.sh"

# A fixed screen and no user settings, so that every run draws the same window.
env -u QT_QPA_PLATFORM XDG_CONFIG_HOME="$SCRATCH/config" LANG=C.UTF-8 \
    xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" "$SCRATCH/shoot.sh"
convert "$SCRATCH/shot.png" -strip "$OUT"
echo "screenshot: $OUT ($(identify -format '%wx%h' "$OUT"))"
