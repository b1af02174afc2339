#!/usr/bin/env bash
# Natively on Wayland, a change of the output's scale while the viewer is open, up and down:
# the viewer is drawn anew over the whole output, the picture still on its own pixels and the
# keys still going to it.
source "$(dirname "$0")/wayland.sh"

mkdir "$FIXTURE/pictures"
lined_picture "$FIXTURE/pictures/a-lined.bmp"
wayland_start_compositor 1
wayland_start_program "$FIXTURE/pictures"
open_viewer
[ "$(window rect Form2)" = "0 0 1280 1024" ] || fail "the viewer covers $(window rect Form2), not the output"
until_true 10 screen_channel_is 491 412 r 255 || fail "the picture is not on its own pixels"

viewer_covers() { [ "$(window rect Form2)" = "$1" ]; }
# rescale SCALE COVERED: the scale changed while the viewer is open, which then covers COVERED.
rescale() {
    swaymsg output HEADLESS-1 scale "$1" >/dev/null
    until_true 10 viewer_covers "$2" || fail "the viewer covers $(window rect Form2) at scale $1"
    until_true 10 window_focused Form2 || fail "the viewer lost the focus at scale $1"
    until_true 10 screen_channel_is 491 412 r 255 || fail "the picture is not on its own pixels at scale $1"
    # The window made anew replaces the old one, which goes on its own time.
    until_true 10 screen_channel_is 1279 1023 r 0 || fail "the old picture stays at scale $1"
    shot "scale-$1"
    expect_picture_at "scale-$1" 490 412 300 200
    expect_pixel "scale-$1" 0 0 "0,0,0"
    expect_pixel "scale-$1" 1279 1023 "0,0,0"
}
rescale 2 "0 0 640 512"
rescale 1 "0 0 1280 1024"

key Escape
until_true 10 window_gone Form2 || fail "Esc did not close the viewer"
close_main_and_expect_exit_0
echo "wayland rescaled smoke passed"
