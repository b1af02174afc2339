#!/usr/bin/env bash
# Natively on Wayland, on an output at scale 2: the main window is drawn at twice its size, and
# the viewer covers the output with each picture pixel on one pixel of the output, stepping to
# the next picture the same way.
source "$(dirname "$0")/wayland.sh"

mkdir "$FIXTURE/pictures"
lined_picture "$FIXTURE/pictures/a-lined.bmp"
convert -size 101x51 xc:'#0000ff' "BMP3:$FIXTURE/pictures/b-blue.bmp"
wayland_start_compositor 2
wayland_start_program "$FIXTURE/pictures"
shot main
read -r _ _ width _ <<<"$(window rect Orvindel)"
[ "$width" -lt 400 ] || fail "the main window is $width of the output's pixels wide, not scaled"

open_viewer
[ "$(window rect Form2)" = "0 0 640 512" ] || fail "the viewer covers $(window rect Form2), not the output"
until_true 10 screen_channel_is 640 512 r 255 || fail "the picture did not show"
shot viewer
expect_picture_at viewer 490 412 300 200

# 101 x 51 centred on 1280 x 1024: from (589.5, 486.5), which the toolkit rounds to (590, 487).
key Right
until_true 10 screen_channel_is 640 512 b 255 || fail "Right did not step to the next picture"
shot stepped
expect_pixel stepped 590 487 "0,0,255"
expect_pixel stepped 690 537 "0,0,255"
expect_pixel stepped 589 487 "0,0,0"
expect_pixel stepped 691 537 "0,0,0"
expect_pixel stepped 590 486 "0,0,0"
expect_pixel stepped 590 538 "0,0,0"

key Escape
until_true 10 window_gone Form2 || fail "Esc did not close the viewer"
close_main_and_expect_exit_0
echo "wayland scaled smoke passed"
