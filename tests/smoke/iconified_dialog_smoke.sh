#!/usr/bin/env bash
# A window manager that iconifies the modal About box alone, without its main window: when the
# blocked main window gets the focus, the About box comes back. Openbox iconifies a dialog
# together with the window it is transient for, so such a window manager is played here on a
# display whose window manager has quit.
source "$(dirname "$0")/lib.sh"
need_python_xlib

smoke_start_display
smoke_start_program "$FIXTURE"
viewable() { xwininfo -id "$1" | grep -q IsViewable; }
open_about_box
until_true 10 window_active "$ABOUT_WINDOW" || fail "the About box did not take the focus"

kill "$WM_PID"
wait "$WM_PID" 2>/dev/null || true
WM_PID=
until_true 10 bash -c '! wmctrl -m' || fail "the window manager did not quit"
until_true 10 viewable "$ABOUT_WINDOW" || fail "the About box went with the window manager"
"$PYTHON" "$SMOKE_DIR/iconify.py" "$ABOUT_WINDOW" || fail "could not iconify the About box"
until_true 10 bash -c "! xwininfo -id $ABOUT_WINDOW | grep -q IsViewable" || fail "the About box stayed on screen"
smoke_shot about-iconified

xdotool windowfocus "$MAIN_WINDOW"
until_true 10 viewable "$ABOUT_WINDOW" || fail "the About box stayed iconified when the main window got the focus"
smoke_shot about-back

# With a window manager again, OK closes the box as ever and the program ends. The restarted
# window manager hands the focus around for a while, so the box is clicked, not sent keys.
until_true 20 window_manager_up || fail "no window manager"
# cmdOK stands at (284, 56) inside the box, 87 x 23 pixels; a click that comes while the window
# manager is still placing the box is tried again.
click_ok() {
    local x y
    read -r x y _ <<<"$(window_rect "$ABOUT_WINDOW")"
    xdotool mousemove $((x + 284 + 43)) $((y + 56 + 11)) click 1
    until_true 1 about_hidden
}
until_true 10 click_ok || fail "OK did not close the About box"
smoke_close_main_and_expect_exit_0
echo "iconified dialog smoke passed"
