#!/usr/bin/env bash
# A desktop with a 30-pixel panel along the top. The main window, the dialogs and the message
# boxes stand with their frames in the middle of the screen, as on Windows, whatever room the
# panel takes; the viewer covers the whole screen, panel
# included, out of the task bar, with the picture in the middle of the screen; stepping and
# closing leave the main window where it was. A minimized About box comes back when the main
# window is activated.
source "$(dirname "$0")/lib.sh"

convert -size 200x100 xc:'#ff0000' "BMP3:$FIXTURE/a-red.bmp"
convert -size 40x40 xc:'#00ff00' "BMP3:$FIXTURE/b-green.bmp"

# The whole screen, the panel's room included.
AREA="0 0 1280 1024"

smoke_start_display
smoke_start_panel 30
smoke_start_program "$FIXTURE"
# shellcheck disable=SC2086
expect_frame_centred "$MAIN_WINDOW" $AREA
actions=$(xprop -id "$MAIN_WINDOW" _NET_WM_ALLOWED_ACTIONS)
grep -q _NET_WM_ACTION_MINIMIZE <<<"$actions" || fail "the main window cannot be minimized: $actions"
! grep -q _NET_WM_ACTION_MAXIMIZE <<<"$actions" || fail "the main window can be maximized: $actions"
main_place=$(window_rect "$MAIN_WINDOW")
main_state=$(window_state "$MAIN_WINDOW")

# The viewer: the whole screen, above the panel.
open_viewer
expect_viewer_covers_the_screen
state=$(window_state "$VIEWER")
grep -q _NET_WM_STATE_FULLSCREEN <<<"$state" || fail "the viewer is not full screen: $state"
grep -q _NET_WM_STATE_SKIP_TASKBAR <<<"$state" || fail "the viewer does not ask to stay out of the task bar: $state"
smoke_shot viewer
expect_red_in_the_middle viewer
# Where the panel is, and the bottom rows a window in the work area would leave off.
expect_pixel viewer 5 5 "0,0,0"
expect_pixel viewer 1275 1020 "0,0,0"

xdotool key Right
until_true 10 screen_channel_is 640 512 g 255 || fail "Right did not step to the next file"
expect_viewer_covers_the_screen
xdotool key Escape
until_true 10 viewer_hidden || fail "Esc did not close the viewer"
[ "$(window_rect "$MAIN_WINDOW")" = "$main_place" ] ||
    fail "the main window moved from $main_place to $(window_rect "$MAIN_WINDOW")"
[ "$(window_state "$MAIN_WINDOW")" = "$main_state" ] ||
    fail "the main window's state went from $main_state to $(window_state "$MAIN_WINDOW")"

# Once more: the same full screen.
xdotool windowactivate --sync "$MAIN_WINDOW"
open_viewer
expect_viewer_covers_the_screen
xdotool key Escape
until_true 10 viewer_hidden || fail "Esc did not close the viewer again"

# The About box: a dialog of the main window, without minimize or maximize functions.
about_viewable() { xwininfo -id "$ABOUT_WINDOW" | grep -q IsViewable; }
open_about_box
xprop -id "$ABOUT_WINDOW" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG ||
    fail "the About box is no dialog: $(xprop -id "$ABOUT_WINDOW" _NET_WM_WINDOW_TYPE)"
[ "$(xprop -id "$ABOUT_WINDOW" WM_TRANSIENT_FOR | awk '{print $NF}')" = "$(printf '0x%x' "$MAIN_WINDOW")" ] ||
    fail "the About box is not transient for the main window: $(xprop -id "$ABOUT_WINDOW" WM_TRANSIENT_FOR)"
# _MOTIF_WM_HINTS: flags, functions, decorations; functions 8 and 16 are minimize and maximize.
functions=$(xprop -id "$ABOUT_WINDOW" _MOTIF_WM_HINTS | awk -F'[=,]' '{print $3}')
[ $((functions & 0x19)) = 0 ] || fail "the About box offers minimize or maximize: functions $functions"
# shellcheck disable=SC2086
expect_frame_centred "$ABOUT_WINDOW" $AREA

# Minimized anyway, it comes back when the main window is activated.
until_true 10 window_active "$ABOUT_WINDOW" || fail "the About box did not take the focus"
xdotool windowminimize "$ABOUT_WINDOW"
until_true 10 bash -c "! xwininfo -id $ABOUT_WINDOW | grep -q IsViewable" || fail "the About box did not minimize"
smoke_shot about-minimized
xdotool windowactivate "$MAIN_WINDOW"
until_true 10 about_viewable || fail "the About box stayed minimized when the main window was activated"
until_true 10 window_active "$ABOUT_WINDOW" || fail "the About box came back without the focus"
# The icon's yellow folder, once the box is drawn again where the window manager's animation of
# the restore ends.
about_drawn() {
    local x y
    read -r x y _ <<<"$(window_rect "$ABOUT_WINDOW")"
    screen_channel_is $((x + 38)) $((y + 42)) r 255
}
until_true 10 about_drawn || fail "the About box was not drawn again"
smoke_shot about-back
xdotool key Escape
until_true 10 about_hidden || fail "Esc did not close the About box"
[ "$(window_rect "$MAIN_WINDOW")" = "$main_place" ] ||
    fail "the main window moved from $main_place to $(window_rect "$MAIN_WINDOW")"

# The delete dialog, once a favorite exists: a centred dialog of the main window as well.
dialog_id() { xdotool search --onlyvisible --name '^フォルダのアドレスを削除$' | head -n 1 | grep .; }
xdotool windowactivate --sync "$MAIN_WINDOW"
xdotool key alt+x
xdotool key a
xdotool key alt+x
xdotool key d
until_true 10 dialog_id || fail "the delete dialog did not open"
DIALOG=$(dialog_id)
[ "$(xprop -id "$DIALOG" WM_TRANSIENT_FOR | awk '{print $NF}')" = "$(printf '0x%x' "$MAIN_WINDOW")" ] ||
    fail "the delete dialog is not transient for the main window"
# shellcheck disable=SC2086
expect_frame_centred "$DIALOG" $AREA
until_true 10 window_active "$DIALOG" || fail "the delete dialog did not take the focus"
xdotool key Escape
until_true 10 bash -c "! xdotool search --onlyvisible --name '^フォルダのアドレスを削除\$'" ||
    fail "Esc did not close the delete dialog"

# A message box, the warning for a folder registered twice: in the middle of the screen too.
xdotool windowactivate --sync "$MAIN_WINDOW"
xdotool key alt+x
xdotool key a
until_true 10 message_box_id || fail "registering the folder again gave no message box"
BOX=$(message_box_id)
# shellcheck disable=SC2086
expect_frame_centred "$BOX" $AREA
until_true 10 window_active "$BOX" || fail "the message box did not take the focus"
xdotool key Return
until_true 10 bash -c "! xwininfo -id $BOX | grep -q IsViewable" || fail "Enter did not close the message box"

smoke_close_main_and_expect_exit_0
echo "desktop smoke passed"
