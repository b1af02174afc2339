# Sourced by each *_smoke.sh: a private X display with a window manager, the program in it, and
# the few steps the scenarios share. Every wait has a deadline; nothing sleeps a fixed time.
set -euo pipefail

BINARY=${ORVINDEL_BINARY:?set ORVINDEL_BINARY to the built program}
SMOKE_OUT=${SMOKE_OUT:-$(mktemp -d)}
mkdir -p "$SMOKE_OUT"
# openbox unless a scenario names another before it sources this: xfwm4, Xfce's, which keeps its
# settings in xfconf and so runs in a D-Bus session of its own.
SMOKE_WINDOW_MANAGER=${SMOKE_WINDOW_MANAGER:-openbox}
wm_tools=("$SMOKE_WINDOW_MANAGER")
[ "$SMOKE_WINDOW_MANAGER" = xfwm4 ] && wm_tools+=(dbus-run-session)
for tool in Xvfb xdotool import convert wmctrl "${wm_tools[@]}"; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

PROGRAM_PID=
XVFB_PID=
WM_PID=
PANEL_PID=
FIXTURE=$(mktemp -d)
# A runtime folder of the program's own, as a desktop session gives one (Qt warns without it, and
# about any mode other than 0700), outside the fixture that the folder list shows.
XDG_RUNTIME_DIR=$(mktemp -d)
chmod 0700 "$XDG_RUNTIME_DIR"
export XDG_RUNTIME_DIR
# Debian's python3-xlib goes with the system's interpreter, whatever else is first on PATH.
PYTHON=/usr/bin/python3
SMOKE_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

smoke_cleanup() {
    [ -n "$PROGRAM_PID" ] && kill "$PROGRAM_PID" 2>/dev/null || true
    [ -n "$PANEL_PID" ] && kill "$PANEL_PID" 2>/dev/null || true
    # xfwm4 ends with its display, and its D-Bus session with it; openbox is told to.
    [ -n "$WM_PID" ] && [ "$SMOKE_WINDOW_MANAGER" != xfwm4 ] && kill "$WM_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    [ -n "$WM_PID" ] && until_true 10 bash -c "! kill -0 $WM_PID" || true
    rm -rf "$FIXTURE" "$XDG_RUNTIME_DIR"
}
trap smoke_cleanup EXIT

fail() {
    echo "FAILED: $*" >&2
    [ -n "${DISPLAY:-}" ] && import -window root "$SMOKE_OUT/failure.png" 2>/dev/null &&
        echo "screenshot at the failure: $SMOKE_OUT/failure.png" >&2
    exit 1
}

source "$SMOKE_DIR/common.sh"

# Starts the window manager when none runs (under load it can lose the race for a new display and
# quit), and tells whether it answers.
window_manager_up() {
    if [ -z "$WM_PID" ] || ! kill -0 "$WM_PID" 2>/dev/null; then
        if [ "$SMOKE_WINDOW_MANAGER" = xfwm4 ]; then
            dbus-run-session -- xfwm4 --compositor=off --sm-client-disable >>"$SMOKE_OUT/xfwm4.log" 2>&1 &
        else
            openbox >>"$SMOKE_OUT/openbox.log" 2>&1 &
        fi
        WM_PID=$!
    fi
    wmctrl -m
}

smoke_start_display() {
    local fd_file="$SMOKE_OUT/display"
    rm -f "$fd_file"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fd_file" >/dev/null 2>&1 &
    XVFB_PID=$!
    until_true 10 test -s "$fd_file" || fail "Xvfb did not start"
    export DISPLAY=":$(tr -d '\n' <"$fd_file")"
    until_true 10 xdpyinfo || fail "display $DISPLAY does not answer"
    until_true 20 window_manager_up || fail "no window manager"
}

# For scenarios that draw on the display themselves.
need_python_xlib() {
    "$PYTHON" -c 'import Xlib' 2>/dev/null || { echo "skipped: python3-xlib is not installed"; exit 77; }
}

# smoke_start_panel HEIGHT: a panel along the top of the screen that reserves HEIGHT pixels, and
# waits until the window manager has taken them off the work area.
smoke_start_panel() {
    need_python_xlib
    "$PYTHON" "$SMOKE_DIR/panel.py" "$1" >>"$SMOKE_OUT/panel.log" 2>&1 &
    PANEL_PID=$!
    until_true 10 work_area_is 0 "$1" 1280 $((1024 - $1)) || fail "the panel took no room: $(xprop -root _NET_WORKAREA)"
}

work_area_is() { xprop -root _NET_WORKAREA | grep -q "= $1, $2, $3, $4\(,\|\$\)"; }

# window_rect WINDOW: "X Y WIDTH HEIGHT" of the inner area, on the screen.
window_rect() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}'
}

# frame_rect WINDOW: "X Y WIDTH HEIGHT" of the outer frame the window manager drew around it.
frame_rect() {
    local x y w h left right top bottom
    read -r x y w h <<<"$(window_rect "$1")"
    IFS=', ' read -r left right top bottom \
        <<<"$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= //p')"
    [ -n "$bottom" ] || return 1
    echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}

# frame_centred_in WINDOW X Y WIDTH HEIGHT: whether the window's frame stands in the middle of
# that area, to the pixel that halving an odd difference leaves.
frame_centred_in() {
    local fx fy fw fh
    read -r fx fy fw fh <<<"$(frame_rect "$1")" || return 1
    [ -n "$fh" ] || return 1
    local dx=$((2 * fx + fw - 2 * $2 - $4)) dy=$((2 * fy + fh - 2 * $3 - $5))
    [ "${dx#-}" -le 1 ] && [ "${dy#-}" -le 1 ]
}

expect_frame_centred() {
    until_true 10 frame_centred_in "$@" ||
        fail "the frame $(frame_rect "$1") of window $1 is not centred in $2 $3 $4 $5"
}

window_state() { xprop -id "$1" _NET_WM_STATE; }

# smoke_start_program FOLDER [BINARY]: starts the program with FOLDER as its working folder,
# so that the folder list starts there, and waits for the main window. Without BINARY it runs a
# copy in a hidden folder of the fixture, so that its add.dat stays out of the build tree.
smoke_start_program() {
    local binary=${2:-$FIXTURE/.bin/orvindel}
    if [ -z "${2:-}" ] && [ ! -x "$binary" ]; then
        mkdir -p "$FIXTURE/.bin"
        cp "$BINARY" "$binary"
    fi
    (cd "$1" && exec "$binary") >"$SMOKE_OUT/program.log" 2>&1 &
    PROGRAM_PID=$!
    until_true 20 main_window_id || fail "the window Orvindel did not appear"
    MAIN_WINDOW=$(main_window_id)
    # The window manager may still move the window or hand it the focus: wait until it has.
    until_true 10 main_window_settled || fail "the window Orvindel did not settle"
}

LAST_PLACE=
main_window_settled() {
    local place
    place=$(xwininfo -id "$MAIN_WINDOW" | awk '/Absolute upper-left/ {print $4}' | tr '\n' ,)
    if [ "$place" = "$LAST_PLACE" ] && [ "$(xdotool getactivewindow 2>/dev/null)" = "$MAIN_WINDOW" ]; then
        return 0
    fi
    LAST_PLACE=$place
    return 1
}

main_window_id() { xdotool search --onlyvisible --name '^Orvindel$' | head -n 1 | grep .; }
viewer_window_id() { xdotool search --onlyvisible --name '^Form2$' | head -n 1 | grep .; }
viewer_hidden() { ! viewer_window_id; }
# Keys reach the viewer only once the window manager has made it the active window.
viewer_active() { window_active "$(viewer_window_id)"; }
about_window_id() { xdotool search --onlyvisible --name 'のバージョン情報$' | head -n 1 | grep .; }
about_hidden() { ! about_window_id; }

# open_viewer: clicks the first file of the list, whose picture has red in the middle, and waits
# until the viewer shows it with the focus; sets VIEWER.
open_viewer() {
    click_in_main 40 135
    until_true 10 viewer_window_id || fail "the viewer did not open"
    VIEWER=$(viewer_window_id)
    until_true 10 viewer_active || fail "the viewer did not take the focus"
    until_true 10 screen_channel_is 640 512 r 255 || fail "the picture did not show"
}

expect_viewer_covers_the_screen() {
    [ "$(window_rect "$VIEWER")" = "0 0 1280 1024" ] ||
        fail "the viewer covers $(window_rect "$VIEWER"), not the whole screen"
}

# open_about_box: the help menu's one item by the access keys; sets ABOUT_WINDOW.
open_about_box() {
    xdotool windowactivate --sync "$MAIN_WINDOW"
    xdotool key alt+h
    xdotool key a
    until_true 10 about_window_id || fail "the About box did not open"
    ABOUT_WINDOW=$(about_window_id)
}

smoke_shot() {
    import -window root "$SMOKE_OUT/$1.png"
    echo "screenshot: $SMOKE_OUT/$1.png"
}

# screen_channel_is X Y r|g|b VALUE: whether that channel (0 to 255) of a screen pixel, read anew
# at each call, has that value; for until_true, which must re-read the screen on every try.
screen_channel_is() {
    [ "$(import -window root png:- | convert - -format "%[fx:int(255*p{$1,$2}.$3)]" info:)" = "$4" ]
}

window_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }


# expect_red_in_the_middle SHOT: a red 200 x 100 picture centred on the 1280 x 1024 screen, from
# (540, 462) to (739, 561), on black.
expect_red_in_the_middle() {
    expect_pixel "$1" 640 512 "255,0,0"
    expect_pixel "$1" 540 462 "255,0,0"
    expect_pixel "$1" 739 561 "255,0,0"
    expect_pixel "$1" 539 512 "0,0,0"
    expect_pixel "$1" 740 512 "0,0,0"
    expect_pixel "$1" 640 461 "0,0,0"
    expect_pixel "$1" 640 562 "0,0,0"
}

# click_in_main X Y: clicks at a point of the main window's inner area, which lies below the
# menu bar: the window is 297 px high inside, the rest is the menu bar. On a screen that Qt
# scales by QT_SCALE_FACTOR, the layout's pixels are that many screen pixels.
click_in_main() {
    local info x y height scale=${QT_SCALE_FACTOR:-1}
    info=$(xwininfo -id "$MAIN_WINDOW")
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    height=$(awk '/Height:/ {print $2}' <<<"$info")
    xdotool mousemove "$((x + $1 * scale))" "$((y + height - (297 - $2) * scale))" click 1
}

smoke_close_main_and_expect_exit_0() {
    wmctrl -i -c "$MAIN_WINDOW"
    local deadline=$(($(date +%s) + 20))
    while kill -0 "$PROGRAM_PID" 2>/dev/null; do
        [ "$(date +%s)" -lt "$deadline" ] || fail "the program did not end after its window closed"
        sleep 0.1
    done
    local code=0
    wait "$PROGRAM_PID" || code=$?
    PROGRAM_PID=
    [ "$code" = 0 ] || fail "the program ended with exit code $code"
    ! xdotool search --name '^(Orvindel|Form2)$' >/dev/null 2>&1 || fail "a window was left"
}

# Sets INNER_X and INNER_Y, the main window's inner area on the screen: it lies below the menu bar.
locate_main_inner_area() {
    local info
    info=$(xwininfo -id "$MAIN_WINDOW")
    INNER_X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    INNER_Y=$(($(awk '/Absolute upper-left Y/ {print $4}' <<<"$info") + $(awk '/Height:/ {print $2}' <<<"$info") - 297))
}

# near_colour SHOT X Y R,G,B: some pixel within 6 px of (X, Y) of the inner area is that colour,
# give or take 8 in each channel.
near_colour() {
    local x=$((INNER_X + $2)) y=$((INNER_Y + $3))
    convert "$SMOKE_OUT/$1.png" -crop "13x13+$((x - 6))+$((y - 6))" +repage txt:- |
        awk -v want="$4" -F'[(),]' 'BEGIN { split(want, w, ",") }
            NR > 1 { r = $3 + 0; g = $4 + 0; b = $5 + 0
                     if (r - w[1] <= 8 && w[1] - r <= 8 && g - w[2] <= 8 && w[2] - g <= 8 &&
                         b - w[3] <= 8 && w[3] - b <= 8) found = 1 }
            END { exit !found }'
}

# The grid's container starts 144 px across, its buttons 2 px inside its border; each button is
# 97 x 89 at a pitch of 96 x 88, its thumbnail in its upper middle.
button_x() { echo $((146 + ($1 % 2) * 96 + 48)); }
button_y() { echo $((2 + ($1 / 2) * 88 + 38)); }

# Registers the folder shown twice from the keyboard, and sets BOX to the warning's message box
# once it has the focus.
message_box_id() { xdotool search --onlyvisible --name '^Orvindel$' | grep -vx "$MAIN_WINDOW" | head -n 1 | grep .; }
open_registered_twice_box() {
    xdotool windowactivate --sync "$MAIN_WINDOW"
    xdotool key alt+x
    xdotool key a
    xdotool key alt+x
    xdotool key a
    until_true 10 message_box_id || fail "registering the folder again gave no message box"
    BOX=$(message_box_id)
    until_true 10 window_active "$BOX" || fail "the message box did not take the focus"
}
