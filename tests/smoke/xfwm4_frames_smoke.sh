#!/usr/bin/env bash
# The frames under Xfce's window manager, which follows the program's hints: the main window can
# be minimized and closed but not maximized, the About box and a message box only closed, and the
# window manager's own list of actions for each says so, as do the buttons it draws. Each stands
# in the middle of the screen.
SMOKE_WINDOW_MANAGER=xfwm4
source "$(dirname "$0")/lib.sh"

convert -size 200x100 xc:'#ff0000' "BMP3:$FIXTURE/a-red.bmp"

actions() { xprop -id "$1" _NET_WM_ALLOWED_ACTIONS; }
expect_actions() {  # WINDOW NAME MINIMIZE(yes|no)
    local allowed
    allowed=$(actions "$1")
    grep -q _NET_WM_ACTION_CLOSE <<<"$allowed" || fail "the $2 cannot be closed: $allowed"
    ! grep -q _NET_WM_ACTION_MAXIMIZE <<<"$allowed" || fail "the $2 can be maximized: $allowed"
    ! grep -q _NET_WM_ACTION_RESIZE <<<"$allowed" || fail "the $2 can be resized: $allowed"
    if [ "$3" = yes ]; then
        grep -q _NET_WM_ACTION_MINIMIZE <<<"$allowed" || fail "the $2 cannot be minimized: $allowed"
    else
        ! grep -q _NET_WM_ACTION_MINIMIZE <<<"$allowed" || fail "the $2 can be minimized: $allowed"
    fi
}

smoke_start_display
smoke_start_program "$FIXTURE"
expect_frame_centred "$MAIN_WINDOW" 0 0 1280 1024
expect_actions "$MAIN_WINDOW" "main window" yes
smoke_shot main

open_about_box
until_true 10 window_active "$ABOUT_WINDOW" || fail "the About box did not take the focus"
expect_frame_centred "$ABOUT_WINDOW" 0 0 1280 1024
expect_actions "$ABOUT_WINDOW" "About box" no
smoke_shot about
xdotool key Escape
until_true 10 about_hidden || fail "Esc did not close the About box"

# The warning for a folder registered twice.
open_registered_twice_box
expect_frame_centred "$BOX" 0 0 1280 1024
expect_actions "$BOX" "message box" no
smoke_shot message-box
xdotool key Return
until_true 10 bash -c "! xwininfo -id $BOX | grep -q IsViewable" || fail "Enter did not close the message box"

smoke_close_main_and_expect_exit_0
echo "xfwm4 frames smoke passed"
