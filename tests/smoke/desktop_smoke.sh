#!/usr/bin/env bash
# A desktop with a 30-pixel panel along the top. The main window and the dialogs stand with their
# frames in the middle of the room the panel leaves; the viewer covers the whole screen, panel
# included, out of the task bar, with the picture in the middle of the screen; stepping and
# closing leave the main window where it was. A minimized About box comes back when the main
# window is activated.
source "$(dirname "$0")/lib.sh"

convert -size 200x100 xc:'#ff0000' "BMP3:$FIXTURE/a-red.bmp"
convert -size 40x40 xc:'#00ff00' "BMP3:$FIXTURE/b-green.bmp"

# The room the panel leaves.
AREA="0 30 1280 994"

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
click_in_main 40 135
until_true 10 viewer_window_id || fail "the viewer did not open"
VIEWER=$(viewer_window_id)
until_true 10 viewer_active || fail "the viewer did not take the focus"
until_true 10 screen_channel_is 640 512 r 255 || fail "the picture did not show"
[ "$(window_rect "$VIEWER")" = "0 0 1280 1024" ] ||
    fail "the viewer covers $(window_rect "$VIEWER"), not the whole screen"
state=$(window_state "$VIEWER")
grep -q _NET_WM_STATE_FULLSCREEN <<<"$state" || fail "the viewer is not full screen: $state"
grep -q _NET_WM_STATE_SKIP_TASKBAR <<<"$state" || fail "the viewer is in the task bar: $state"
smoke_shot viewer
# 200 x 100 in the middle of the 1280 x 1024 screen: from (540, 462) to (739, 561).
expect_pixel viewer 540 462 "255,0,0"
expect_pixel viewer 739 561 "255,0,0"
expect_pixel viewer 539 512 "0,0,0"
expect_pixel viewer 740 512 "0,0,0"
expect_pixel viewer 640 461 "0,0,0"
expect_pixel viewer 640 562 "0,0,0"
# Where the panel is, and the bottom rows a window in the work area would leave off.
expect_pixel viewer 5 5 "0,0,0"
expect_pixel viewer 1275 1020 "0,0,0"

xdotool key Right
until_true 10 screen_channel_is 640 512 g 255 || fail "Right did not step to the next file"
[ "$(window_rect "$VIEWER")" = "0 0 1280 1024" ] || fail "after a step the viewer covers $(window_rect "$VIEWER")"
xdotool key Escape
until_true 10 viewer_hidden || fail "Esc did not close the viewer"
[ "$(window_rect "$MAIN_WINDOW")" = "$main_place" ] ||
    fail "the main window moved from $main_place to $(window_rect "$MAIN_WINDOW")"
[ "$(window_state "$MAIN_WINDOW")" = "$main_state" ] ||
    fail "the main window's state went from $main_state to $(window_state "$MAIN_WINDOW")"

# Once more: the same full screen.
xdotool windowactivate --sync "$MAIN_WINDOW"
click_in_main 40 135
until_true 10 viewer_window_id || fail "the viewer did not open again"
until_true 10 screen_channel_is 640 512 r 255 || fail "the picture did not show again"
[ "$(window_rect "$(viewer_window_id)")" = "0 0 1280 1024" ] || fail "the second opening is not full screen"
until_true 10 viewer_active || fail "the viewer did not take the focus again"
xdotool key Escape
until_true 10 viewer_hidden || fail "Esc did not close the viewer again"

# The About box: a dialog of the main window, without minimize or maximize functions.
about_window_id() { xdotool search --onlyvisible --name 'のバージョン情報$' | head -n 1 | grep .; }
about_viewable() { xwininfo -id "$ABOUT_WINDOW" | grep -q IsViewable; }
xdotool windowactivate --sync "$MAIN_WINDOW"
xdotool key alt+h
xdotool key a
until_true 10 about_window_id || fail "the About box did not open"
ABOUT_WINDOW=$(about_window_id)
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
until_true 10 bash -c "! xdotool search --onlyvisible --name 'のバージョン情報\$'" ||
    fail "Esc did not close the About box"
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

smoke_close_main_and_expect_exit_0
echo "desktop smoke passed"
