#!/usr/bin/env bash
# What the keyboard user sees of the windows under openbox, driven by real X keys: the drive list
# shows its focus mark at start-up as it does once Tab has moved the focus; Alt alone and F10
# select the menu bar, so that the next letter opens a menu; the favorites menu with no
# favorites keeps its separator. The frames: the main window asks for moving, minimizing and
# closing only, with its minimum size its maximum, and a click on the maximize button openbox
# draws anyway (disabled) leaves it as it is; the About box and a message box ask for moving and
# closing only. Screenshots of each for a look.
source "$(dirname "$0")/lib.sh"

convert -size 200x100 xc:'#ff0000' "BMP3:$FIXTURE/a-red.bmp"

# Motif hints: the functions word, and its bits for resize, minimize and maximize.
MWM_RESIZE=2
MWM_MINIMIZE=8
MWM_MAXIMIZE=16
motif_functions() { xprop -id "$1" _MOTIF_WM_HINTS | awk -F'[=,]' '{print $3}'; }
expect_functions() {  # WINDOW NAME MINIMIZE(yes|no)
    local functions
    functions=$(motif_functions "$1")
    [ -n "$functions" ] || fail "the $2 has no Motif hints"
    [ $((functions & (MWM_RESIZE | MWM_MAXIMIZE))) = 0 ] ||
        fail "the $2 offers resizing or maximizing: functions $functions"
    if [ "$3" = yes ]; then
        [ $((functions & MWM_MINIMIZE)) != 0 ] || fail "the $2 cannot be minimized: functions $functions"
    else
        [ $((functions & MWM_MINIMIZE)) = 0 ] || fail "the $2 offers minimizing: functions $functions"
    fi
}
expect_fixed_size() {  # WINDOW NAME
    local hints min max
    hints=$(xprop -id "$1" WM_NORMAL_HINTS)
    min=$(sed -n 's/.*minimum size: //p' <<<"$hints")
    max=$(sed -n 's/.*maximum size: //p' <<<"$hints")
    [ -n "$min" ] && [ "$min" = "$max" ] || fail "the $2's size hints are not fixed: $hints"
}

# A crop of the screen: X Y WIDTH HEIGHT, as a checksum of its pixels.
crop_sum() { import -window root png:- | convert - -crop "$3x$4+$1+$2" +repage -format '%#' info:; }

smoke_start_display
smoke_start_program "$FIXTURE"
read -r mx my _ <<<"$(window_rect "$MAIN_WINDOW")"
menu_height=$(($(window_rect "$MAIN_WINDOW" | awk '{print $4}') - 297))

# The drive list stands at 8, 0 of the inner area, 129 x 20, and has the focus at start-up.
drive_box() { crop_sum $((mx + 7)) $((my + menu_height - 1)) 131 22; }
smoke_shot main-focus-mark
at_start=$(drive_box)
xdotool key Tab
until_true 10 bash -c "[ \"\$(import -window root png:- | convert - -crop 131x22+$((mx + 7))+$((my + menu_height - 1)) +repage -format '%#' info:)\" != '$at_start' ]" ||
    fail "the drive list looks the same with the focus and without it"
xdotool key shift+Tab
until_true 10 bash -c "[ \"\$(import -window root png:- | convert - -crop 131x22+$((mx + 7))+$((my + menu_height - 1)) +repage -format '%#' info:)\" = '$at_start' ]" ||
    fail "the drive list's focus mark at start-up differs from the one Shift+Tab gives it"

# Alt alone, then H and A: the help menu and its one item, the About box. Then F10 the same way.
for select in alt F10; do
    xdotool key "$select"
    xdotool key h
    xdotool key a
    until_true 10 about_window_id || fail "$select did not select the menu bar: H then A opened no About box"
    ABOUT_WINDOW=$(about_window_id)
    until_true 10 window_active "$ABOUT_WINDOW" || fail "the About box did not take the focus"
    [ "$select" = alt ] && smoke_shot about
    expect_functions "$ABOUT_WINDOW" "About box" no
    expect_fixed_size "$ABOUT_WINDOW" "About box"
    xdotool key Return
    until_true 10 about_hidden || fail "Enter did not close the About box"
    until_true 10 window_active "$MAIN_WINDOW" || fail "the main window did not come back"
done

# The favorites menu with no favorites: its two items and the separator below them. Its popup is
# the one shown window of the program that overrides the window manager.
popup_height() {
    local window info
    for window in $(xdotool search --onlyvisible --class orvindel); do
        info=$(xwininfo -id "$window")
        grep -q 'Override Redirect State: yes' <<<"$info" || continue
        awk '/Height:/ {print $2}' <<<"$info"
        return 0
    done
    return 1
}
xdotool key alt+x
until_true 10 popup_height || fail "the favorites menu did not open"
smoke_shot favorites-menu-empty
# Two items of 22 pixels and the separator of 9 between its borders; without it, 46.
[ "$(popup_height)" -ge 53 ] || fail "the favorites menu is $(popup_height) pixels high: no separator"
xdotool key Escape

# The main window's frame: and the maximize button openbox draws disabled does nothing.
expect_functions "$MAIN_WINDOW" "main window" yes
expect_fixed_size "$MAIN_WINDOW" "main window"
main_place=$(window_rect "$MAIN_WINDOW")
read -r fx fy fw _ <<<"$(frame_rect "$MAIN_WINDOW")"
xdotool mousemove $((fx + fw - 27)) $((fy + 10)) click 1
until_true 3 false || true  # openbox had its chance to act on the click
[ "$(window_rect "$MAIN_WINDOW")" = "$main_place" ] ||
    fail "a click on the maximize button moved the main window to $(window_rect "$MAIN_WINDOW")"
! window_state "$MAIN_WINDOW" | grep -q MAXIMIZED || fail "the main window was maximized"

# A message box: the warning for a folder registered twice.
open_registered_twice_box
expect_frame_centred "$BOX" 0 0 1280 1024
smoke_shot message-box
expect_functions "$BOX" "message box" no
expect_fixed_size "$BOX" "message box"
xdotool key Return
until_true 10 bash -c "! xwininfo -id $BOX | grep -q IsViewable" || fail "Enter did not close the message box"

smoke_close_main_and_expect_exit_0
echo "window marks smoke passed"
