#!/usr/bin/env bash
# A screen that Qt scales by two. The main window grows with the scale, but the viewer still
# shows each picture pixel on one screen pixel, in the middle of the whole screen.
source "$(dirname "$0")/lib.sh"
export QT_SCALE_FACTOR=2

# 200 x 100 red, its left column green and its bottom row blue: doubled, either would be two
# pixels wide.
convert -size 200x100 xc:'#ff0000' -fill '#00ff00' -draw 'line 0,0 0,99' \
    -fill '#0000ff' -draw 'line 0,99 199,99' "BMP3:$FIXTURE/a-lined.bmp"

smoke_start_display
smoke_start_program "$FIXTURE"
read -r _ _ main_width _ <<<"$(window_rect "$MAIN_WINDOW")"
[ "$main_width" = 738 ] || fail "the main window is $main_width pixels wide, not twice 369"

open_viewer
expect_viewer_covers_the_screen
smoke_shot viewer
# From (540, 462) to (739, 561), as on an unscaled screen.
expect_pixel viewer 540 462 "0,255,0"
expect_pixel viewer 540 560 "0,255,0"
expect_pixel viewer 541 462 "255,0,0"
expect_pixel viewer 739 462 "255,0,0"
expect_pixel viewer 739 560 "255,0,0"
expect_pixel viewer 600 561 "0,0,255"
expect_pixel viewer 739 561 "0,0,255"
expect_pixel viewer 541 561 "0,0,255"
expect_pixel viewer 539 500 "0,0,0"
expect_pixel viewer 740 500 "0,0,0"
expect_pixel viewer 600 461 "0,0,0"
expect_pixel viewer 600 562 "0,0,0"

xdotool key Escape
until_true 10 viewer_hidden || fail "Esc did not close the viewer"
until_true 10 main_window_id || fail "the main window is gone"
smoke_close_main_and_expect_exit_0
echo "scaled smoke passed"
