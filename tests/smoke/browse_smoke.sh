#!/usr/bin/env bash
# The window appears, a file opens full-screen centred on black, Esc closes it, and closing the
# main window, even with the viewer open, ends the program with exit code 0.
source "$(dirname "$0")/lib.sh"

convert -size 200x100 xc:'#ff0000' "BMP3:$FIXTURE/a-red.bmp"
convert -size 40x40 xc:'#00ff00' "BMP3:$FIXTURE/b-green.bmp"
convert -size 8x8 xc:'#ffffff' "$FIXTURE/ignored.png"

smoke_start_display
smoke_start_program "$FIXTURE"
smoke_shot main

# The first entry of the file list, which starts 128 px down the inner area.
click_in_main 40 135
until_true 10 viewer_window_id || fail "the viewer did not open"
until_true 10 viewer_active || fail "the viewer did not take the focus"
until_true 10 screen_channel_is 640 512 r 255 \
    || fail "the picture did not show"
smoke_shot viewer
expect_red_in_the_middle viewer
expect_pixel viewer 5 5 "0,0,0"

# Right shows the next file in the same window.
xdotool key Right
until_true 10 screen_channel_is 640 512 g 255 \
    || fail "Right did not step to the next file"

xdotool key Escape
until_true 10 viewer_hidden || fail "Esc did not close the viewer"
smoke_shot after-escape
until_true 10 main_window_id || fail "the main window is gone"

click_in_main 40 135
until_true 10 viewer_window_id || fail "the viewer did not open again"
smoke_close_main_and_expect_exit_0
echo "browse smoke passed"
