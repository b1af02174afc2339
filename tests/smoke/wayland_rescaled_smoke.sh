#!/usr/bin/env bash
# Natively on Wayland, the output's scale changed from 1 to 2 after the program started: the
# viewer then opens over the whole output with the picture on its own pixels, as on an output
# that had scale 2 from the start.
source "$(dirname "$0")/wayland.sh"

mkdir "$FIXTURE/pictures"
lined_picture "$FIXTURE/pictures/a-lined.bmp"
wayland_start_compositor 1
wayland_start_program "$FIXTURE/pictures"
swaymsg output HEADLESS-1 scale 2 >/dev/null
until_true 10 test "$(window rect Orvindel | cut -d' ' -f3)" != "" || fail "the main window is gone"

open_viewer
[ "$(window rect Form2)" = "0 0 640 512" ] || fail "the viewer covers $(window rect Form2), not the output"
until_true 10 screen_channel_is 491 412 r 255 || fail "the picture is not on its own pixels"
shot viewer
expect_picture_at viewer 490 412 300 200

key Escape
until_true 10 window_gone Form2 || fail "Esc did not close the viewer"
close_main_and_expect_exit_0
echo "wayland rescaled smoke passed"
