#!/usr/bin/env bash
# Natively on a Wayland compositor that leaves the title bars to the client (a headless weston),
# at scale 1 and 2: the main window wears the program's own bar, no frame of Qt's around it, with
# a minimize and a close button and no maximize; the close button ends the program as the close
# box does. A headless weston has no seat, so the button is pressed over AT-SPI, on a D-Bus
# session of the scenario's own; screenshots come from weston's screenshooter.
set -euo pipefail
if [ -z "${TITLE_BAR_SMOKE_BUS:-}" ]; then
    command -v dbus-run-session >/dev/null || { echo "skipped: dbus-run-session is not installed"; exit 77; }
    # A runtime folder of the scenario's own from the start, where the accessibility bus that the
    # session starts puts its socket: another scenario's bus cannot take its place.
    XDG_RUNTIME_DIR=$(mktemp -d)
    chmod 0700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR
    TITLE_BAR_SMOKE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi

BINARY=${ORVINDEL_BINARY:?set ORVINDEL_BINARY to the built program}
SMOKE_OUT=${SMOKE_OUT:-$(mktemp -d)}
mkdir -p "$SMOKE_OUT"
for tool in weston weston-screenshooter convert; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
    { echo "skipped: Qt's Wayland plugin (qt6-wayland) is not installed"; exit 77; }
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "skipped: python3-pyatspi is not installed"; exit 77; }
# Without a client-buffer integration Qt 6.4 draws no title bar at all, and so the program none
# in its place: the instrumented runs go without one.
if [ "${QT_WAYLAND_CLIENT_BUFFER_INTEGRATION:-}" = none ]; then
    echo "skipped: Qt draws no title bars without its client-buffer integration"
    exit 77
fi

PROGRAM_PID=
WESTON_PID=
WESTON_RUNTIME=
FIXTURE=$(mktemp -d)
chmod 755 "$FIXTURE"
SMOKE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

cleanup() {
    [ -n "$PROGRAM_PID" ] && kill "$PROGRAM_PID" 2>/dev/null || true
    [ -n "$WESTON_PID" ] && kill "$WESTON_PID" 2>/dev/null || true
    rm -rf "$FIXTURE" "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    [ -n "${WAYLAND_DISPLAY:-}" ] && shot failure 2>/dev/null &&
        echo "screenshot at the failure: $SMOKE_OUT/failure.png" >&2
    exit 1
}

source "$SMOKE_DIR/common.sh"

# start_weston SCALE: one 1280 x 1024 output at that scale on black, without a panel; the
# screenshooter is open to clients (--debug), and the output never idles.
start_weston() {
    local runtime="$FIXTURE/runtime-$1"
    mkdir -m 0700 "$runtime"
    cat >"$FIXTURE/weston.ini" <<EOF
[shell]
background-color=0xff000000
panel-position=none
EOF
    WESTON_RUNTIME=$runtime
    XDG_RUNTIME_DIR="$runtime" weston --backend=headless-backend.so --use-pixman --width=1280 \
        --height=1024 --scale="$1" --idle-time=0 --debug --socket=wayland-title \
        --config="$FIXTURE/weston.ini" >"$SMOKE_OUT/weston-$1.log" 2>&1 &
    WESTON_PID=$!
    export WAYLAND_DISPLAY=wayland-title
    local deadline=$(($(date +%s) + 15))
    until [ -S "$runtime/wayland-title" ]; do
        if ! kill -0 "$WESTON_PID" 2>/dev/null || [ "$(date +%s)" -ge "$deadline" ]; then
            echo "skipped: the compositor could not start:" >&2
            tail -n 5 "$SMOKE_OUT/weston-$1.log" >&2
            exit 77
        fi
        sleep 0.1
    done
}

stop_weston() {
    kill "$WESTON_PID" 2>/dev/null || true
    wait "$WESTON_PID" 2>/dev/null || true
    WESTON_PID=
}

# shot NAME: the whole output in its device pixels, as $SMOKE_OUT/NAME.png.
shot() {
    local folder="$FIXTURE/shot"
    rm -rf "$folder"
    mkdir "$folder"
    (cd "$folder" && XDG_RUNTIME_DIR="$WESTON_RUNTIME" timeout 10 weston-screenshooter >/dev/null 2>&1) ||
        return 1
    mv "$folder"/*.png "$SMOKE_OUT/$1.png"
}

# The program's windows over AT-SPI, one line each: depth, role, name, description, states.
tree() { /usr/bin/python3 "$SMOKE_DIR/atspi_tree.py" Orvindel >"$SMOKE_OUT/tree.txt" 2>>"$SMOKE_OUT/atspi.log"; }
tree_has() { tree && grep -Eq "$1" "$SMOKE_OUT/tree.txt"; }

# press NAME: the push button of that name in the main window, as a screen reader presses it.
press() {
    /usr/bin/python3 - "$1" <<'EOF'
import sys
import pyatspi
for application in pyatspi.Registry.getDesktop(0):
    if application is not None and application.name == "Orvindel":
        found = pyatspi.findDescendant(
            application, lambda a: a.getRoleName() == "push button" and a.name == sys.argv[1])
        if found is not None:
            found.queryAction().doAction(0)
            sys.exit(0)
sys.exit(1)
EOF
}

# window_box SHOT: "WIDTH HEIGHT LEFT TOP" of what is not black, the one window on the output.
window_box() { convert "$SMOKE_OUT/$1.png" -trim -format '%w %h %X %Y' info: | tr -d '+'; }

# The bar's layout in logical pixels, as the program draws it: 24-pixel buttons 3 pixels apart
# and from the edges, the close button's cross centred at 12, 12 of it, the minimize line in
# row 16 from 7 to 17: in the window, the cross at 354, 15 and the line in row 19.
check_bar() {
    local name=$1 scale=$2 width height left top
    read -r width height left top <<<"$(window_box "$name")"
    # Qt's frame would add its border on both sides; the bar spans the inner width alone.
    [ "$width" = $((369 * scale)) ] || fail "the window is $width pixels wide at scale $scale, not $((369 * scale)): a frame around it"
    [ "$height" -gt $(((30 + 297) * scale)) ] || fail "the window is only $height pixels high"
    at() { pixel "$name" $((left + $1 * scale)) $((top + $2 * scale)); }
    local face
    face=$(at 150 5)
    [ "$(at 354 15)" != "$face" ] || fail "no close button at the right of the bar (scale $scale)"
    [ "$(at 327 19)" != "$face" ] || fail "no minimize button left of the close button (scale $scale)"
    # Where a third button would be, left of those two, the bar is bare.
    local x
    for x in $(seq 283 313); do
        [ "$(at "$x" 15)" = "$face" ] || fail "something at $x, 15 of the bar left of minimize (scale $scale)"
        [ "$(at "$x" 19)" = "$face" ] || fail "something at $x, 19 of the bar left of minimize (scale $scale)"
    done
}

mkdir "$FIXTURE/pictures"
convert -size 40x30 xc:'#ff0000' "BMP3:$FIXTURE/pictures/a.bmp"
mkdir -p "$FIXTURE/.bin"
cp "$BINARY" "$FIXTURE/.bin/orvindel"
# The accessibility bus and its registry up before the program, which registers at its start.
registry_up() { /usr/bin/python3 -c 'import pyatspi; pyatspi.Registry.getDesktop(0).childCount'; }
until_true 10 registry_up || fail "the accessibility bus did not start"

for scale in 1 2; do
    start_weston "$scale"
    program_runtime="$FIXTURE/program-runtime-$scale"
    mkdir -m 0700 "$program_runtime"
    # Qt speaks to the accessibility bus without waiting for a screen reader to switch it on.
    (cd "$FIXTURE/pictures" && exec env -u QT_QPA_PLATFORM QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
        XDG_RUNTIME_DIR="$program_runtime" WAYLAND_DISPLAY="$WESTON_RUNTIME/$WAYLAND_DISPLAY" \
        "$FIXTURE/.bin/orvindel") >"$SMOKE_OUT/program-$scale.log" 2>&1 &
    PROGRAM_PID=$!
    until_true 20 tree_has '^0\|frame\|Orvindel\|' || fail "the main window did not come up (scale $scale)"
    until_true 10 tree_has '\|push button\|閉じる\|' || { cat "$SMOKE_OUT/tree.txt" >&2; fail "no close button on the main window (scale $scale)"; }
    cp "$SMOKE_OUT/tree.txt" "$SMOKE_OUT/main-$scale.txt"
    grep -Eq '\|push button\|最小化\|' "$SMOKE_OUT/main-$scale.txt" || fail "no minimize button (scale $scale)"
    ! grep -Eq '\|push button\|(最大化|元に戻す)' "$SMOKE_OUT/main-$scale.txt" || fail "a maximize button (scale $scale)"
    # Drawn once the list shows the picture, which comes last at start-up.
    shown() { shot "main-$scale" && [ "$(window_box "main-$scale" | cut -d' ' -f1)" = $((369 * scale)) ]; }
    until_true 10 shown || fail "the main window did not show in full (scale $scale): $(window_box "main-$scale")"
    check_bar "main-$scale" "$scale"
    echo "screenshot: $SMOKE_OUT/main-$scale.png"

    press 閉じる || fail "the close button could not be pressed (scale $scale)"
    deadline=$(($(date +%s) + 20))
    while kill -0 "$PROGRAM_PID" 2>/dev/null; do
        [ "$(date +%s)" -lt "$deadline" ] || fail "the program did not end after its close button (scale $scale)"
        sleep 0.1
    done
    code=0
    wait "$PROGRAM_PID" || code=$?
    PROGRAM_PID=
    [ "$code" = 0 ] || fail "the program ended with exit code $code (scale $scale)"
    stop_weston
done
echo "wayland title bar smoke passed"
