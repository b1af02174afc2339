# Sourced by the Wayland scenarios: a private headless sway, the program in it natively, keys
# through a virtual keyboard, windows read from sway's tree and screenshots taken with grim.
# Every wait has a deadline; nothing sleeps a fixed time.
set -euo pipefail

BINARY=${ORVINDEL_BINARY:?set ORVINDEL_BINARY to the built program}
SMOKE_OUT=${SMOKE_OUT:-$(mktemp -d)}
mkdir -p "$SMOKE_OUT"
for tool in sway swaymsg grim wtype convert; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
    { echo "skipped: Qt's Wayland plugin (qt6-wayland) is not installed"; exit 77; }

PROGRAM_PID=
SWAY_PID=
KEYBOARD_PID=
FIXTURE=$(mktemp -d)
chmod 755 "$FIXTURE"
SMOKE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

wayland_cleanup() {
    [ -n "$PROGRAM_PID" ] && kill "$PROGRAM_PID" 2>/dev/null || true
    exec 7>&- 2>/dev/null || true
    [ -n "$KEYBOARD_PID" ] && kill "$KEYBOARD_PID" 2>/dev/null || true
    [ -n "$SWAY_PID" ] && kill "$SWAY_PID" 2>/dev/null || true
    rm -rf "$FIXTURE"
}
trap wayland_cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    [ -n "${WAYLAND_DISPLAY:-}" ] && grim "$SMOKE_OUT/failure.png" 2>/dev/null &&
        echo "screenshot at the failure: $SMOKE_OUT/failure.png" >&2
    exit 1
}

source "$SMOKE_DIR/common.sh"

# wayland_start_compositor SCALE: sway on one 1280 x 1024 output at that scale, without
# XWayland. sway refuses to run as root, so root runs it as nobody; the program, root or not,
# connects to its socket all the same.
wayland_start_compositor() {
    local runtime="$FIXTURE/runtime" as=()
    mkdir -p "$runtime"
    cat >"$FIXTURE/sway.config" <<EOF
output HEADLESS-1 resolution 1280x1024 scale $1
xwayland disable
EOF
    if [ "$(id -u)" = 0 ]; then
        chown nobody "$runtime"
        as=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    fi
    chmod 700 "$runtime"
    chmod 644 "$FIXTURE/sway.config"
    XDG_RUNTIME_DIR="$runtime" HOME="$FIXTURE" WLR_BACKENDS=headless WLR_RENDERER=pixman \
        WLR_LIBINPUT_NO_DEVICES=1 "${as[@]}" sway -c "$FIXTURE/sway.config" \
        >"$SMOKE_OUT/sway.log" 2>&1 &
    SWAY_PID=$!
    export XDG_RUNTIME_DIR="$runtime"
    local deadline=$(($(date +%s) + 15))
    until SWAYSOCK=$(ls "$runtime"/sway-ipc.*.sock 2>/dev/null) && [ -S "$runtime/wayland-1" ]; do
        if ! kill -0 "$SWAY_PID" 2>/dev/null || [ "$(date +%s)" -ge "$deadline" ]; then
            echo "skipped: the compositor could not start:" >&2
            tail -n 5 "$SMOKE_OUT/sway.log" >&2
            exit 77
        fi
        sleep 0.1
    done
    export SWAYSOCK WAYLAND_DISPLAY=wayland-1
    unset DISPLAY
    until_true 10 swaymsg -t get_outputs || fail "sway does not answer"
    # A headless output has no keyboard: one held for the whole scenario, so that the program
    # has its keyboard before the first key, and each key below comes through it.
    mkfifo "$FIXTURE/keyboard"
    wtype - <"$FIXTURE/keyboard" &
    KEYBOARD_PID=$!
    exec 7>"$FIXTURE/keyboard"
    until_true 10 seat_has_keyboard || fail "the virtual keyboard did not come up"
}

seat_has_keyboard() { swaymsg -t get_inputs | grep -q '"type": "keyboard"'; }

# key [MODIFIER...] KEY: one key press and release, with the modifiers held.
key() {
    local args=()
    while [ $# -gt 1 ]; do args+=(-M "$1"); shift; done
    args+=(-k "$1")
    wtype "${args[@]}"
}

# window FIELD TITLE: a field of the visible window of that title, from sway's tree: rect (x y
# width height in the output's logical pixels), focused, fullscreen.
window() {
    swaymsg -t get_tree | /usr/bin/python3 -c '
import json, sys
field, title = sys.argv[1], sys.argv[2]
def walk(node):
    yield node
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from walk(child)
for node in walk(json.load(sys.stdin)):
    if node.get("name") == title and node.get("pid") and node.get("visible"):
        if field == "rect":
            r = node["rect"]
            print(r["x"], r["y"], r["width"], r["height"])
        elif field == "focused":
            print("yes" if node["focused"] else "no")
        elif field == "fullscreen":
            print("yes" if node["fullscreen_mode"] else "no")
        sys.exit(0)
sys.exit(1)
' "$1" "$2"
}
window_shown() { window rect "$1"; }
window_focused() { [ "$(window focused "$1")" = yes ]; }
window_gone() { ! window rect "$1"; }

# wayland_start_program FOLDER: the program, natively, with FOLDER as its working folder.
wayland_start_program() {
    mkdir -p "$FIXTURE/.bin"
    cp "$BINARY" "$FIXTURE/.bin/orvindel"
    # A runtime folder of the program's own, as a session gives one; the compositor's socket by
    # its whole path, since the compositor's folder may belong to another user.
    mkdir -m 0700 "$FIXTURE/program-runtime"
    # An X display named too, as in a desktop session with XWayland: Qt 6.4 takes Wayland
    # first where it finds a compositor. (None answers there, so that X11 would not start.)
    (cd "$1" && exec env -u QT_QPA_PLATFORM DISPLAY=:99999 XDG_RUNTIME_DIR="$FIXTURE/program-runtime" \
        WAYLAND_DISPLAY="$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" "$FIXTURE/.bin/orvindel") \
        >"$SMOKE_OUT/program.log" 2>&1 &
    PROGRAM_PID=$!
    until_true 20 window_focused Orvindel || fail "the window Orvindel did not appear with the focus"
}

shot() {
    grim "$SMOKE_OUT/$1.png"
    echo "screenshot: $SMOKE_OUT/$1.png"
}

# screen_channel_is X Y r|g|b VALUE: one channel of a pixel of the output, read anew each call.
screen_channel_is() {
    [ "$(grim - | convert - -format "%[fx:int(255*p{$1,$2}.$3)]" info:)" = "$4" ]
}


# open_viewer: from the drive list, where the focus starts, Tab through the folder list to the
# file list and Down onto its first file, which opens the viewer.
open_viewer() {
    key Tab
    key Tab
    key Down
    until_true 10 window_focused Form2 || fail "the viewer did not open with the focus"
}

# expect_picture_at SHOT LEFT TOP WIDTH HEIGHT: the red picture with its green left column and
# blue bottom row exactly there, in the output's device pixels, on black.
expect_picture_at() {
    local left=$2 top=$3 right=$(($2 + $4 - 1)) bottom=$(($3 + $5 - 1))
    expect_pixel "$1" "$left" "$top" "0,255,0"
    expect_pixel "$1" "$left" $((bottom - 1)) "0,255,0"
    expect_pixel "$1" $((left + 1)) "$top" "255,0,0"
    expect_pixel "$1" "$right" $((bottom - 1)) "255,0,0"
    expect_pixel "$1" $((left + 1)) "$bottom" "0,0,255"
    expect_pixel "$1" "$right" "$bottom" "0,0,255"
    expect_pixel "$1" $((left - 1)) "$top" "0,0,0"
    expect_pixel "$1" $((right + 1)) "$top" "0,0,0"
    expect_pixel "$1" "$left" $((top - 1)) "0,0,0"
    expect_pixel "$1" "$left" $((bottom + 1)) "0,0,0"
}

# lined_picture FILE: 300 x 200 red, its left column green and its bottom row blue: doubled,
# either would be two pixels wide.
lined_picture() {
    convert -size 300x200 xc:'#ff0000' -fill '#00ff00' -draw 'line 0,0 0,199' \
        -fill '#0000ff' -draw 'line 0,199 299,199' "BMP3:$1"
}

close_main_and_expect_exit_0() {
    swaymsg '[title="^Orvindel$"] kill' >/dev/null
    local deadline=$(($(date +%s) + 20))
    while kill -0 "$PROGRAM_PID" 2>/dev/null; do
        [ "$(date +%s)" -lt "$deadline" ] || fail "the program did not end after its window closed"
        sleep 0.1
    done
    local code=0
    wait "$PROGRAM_PID" || code=$?
    PROGRAM_PID=
    [ "$code" = 0 ] || fail "the program ended with exit code $code"
}
