#!/usr/bin/env bash
# The beep is the desktop's bell sound, natively on Wayland too: Right on the last picture rings
# the sound theme's bell into a private sound server's null sink, whose monitor hears it.
source "$(dirname "$0")/wayland.sh"
for tool in pulseaudio parec sox; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

SOUND=$FIXTURE/sound
mkdir -m 0700 "$SOUND"
as=()
if [ "$(id -u)" = 0 ]; then
    # The sound server, like the compositor, does not run as root; anyone may play to its socket.
    chown nobody "$SOUND"
    as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
HOME=$SOUND XDG_RUNTIME_DIR=$SOUND "${as[@]}" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no -L "module-null-sink sink_name=bell" \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$SOUND/native" \
    >"$SMOKE_OUT/pulseaudio.log" 2>&1 &
SOUND_PID=$!
trap 'kill "$SOUND_PID" 2>/dev/null || true; wayland_cleanup' EXIT
export PULSE_SERVER=unix:$SOUND/native
until_true 10 pactl info || fail "the sound server did not start"

mkdir "$FIXTURE/pictures"
lined_picture "$FIXTURE/pictures/a-lined.bmp"
wayland_start_compositor 1
wayland_start_program "$FIXTURE/pictures"
open_viewer

# The sink's monitor, recorded from before the key until well after it: the theme's bell is
# 0.14 s long and peaks at 0.29 of full scale; silence is 0.
record() {
    timeout -s INT "$1" parec --latency-msec=20 -d bell.monitor --raw --format=s16le --rate=44100 \
        --channels=2 >"$FIXTURE/heard.raw" || true
}
recording() { pactl list short source-outputs | grep -q .; }
peak() {
    sox -t raw -r 44100 -e signed -b 16 -c 2 "$FIXTURE/heard.raw" -n stat 2>&1 |
        awk '/Maximum amplitude/ {print $3}'
}
louder_than() { awk -v p="$1" -v q="$2" 'BEGIN {exit !(p > q)}'; }

record 4 &
RECORDER=$!
until_true 10 recording || fail "the sink's monitor is not recorded"
key Right
wait "$RECORDER"
peak=$(peak)
echo "peak after Right on the last picture: $peak"
louder_than "$peak" 0.1 || fail "no bell was heard after Right on the last picture (peak $peak)"
window_focused Form2 || fail "the viewer lost the focus"

key Escape
until_true 10 window_gone Form2 || fail "Esc did not close the viewer"
close_main_and_expect_exit_0
echo "wayland bell smoke passed"
