#!/usr/bin/env bash
# Show draws the folder's thumbnails into the grid, and a click on a thumbnail opens its file in
# the full-screen viewer.
source "$(dirname "$0")/lib.sh"

convert -size 200x100 xc:'#ff0000' "BMP3:$FIXTURE/a-red.bmp"
convert -size 100x200 xc:'#00ff00' "$FIXTURE/b-green.gif"
convert -size 1600x1200 xc:'#0000ff' -quality 95 "$FIXTURE/c-blue.jpg"
convert -size 32x32 xc:'#ffff00' "$FIXTURE/d-yellow.ico"

smoke_start_display
smoke_start_program "$FIXTURE"

locate_main_inner_area
thumbnails_shown() {
    smoke_shot grid
    near_colour grid "$(button_x 0)" "$(button_y 0)" 255,0,0 &&
        near_colour grid "$(button_x 1)" "$(button_y 1)" 0,255,0 &&
        near_colour grid "$(button_x 2)" "$(button_y 2)" 0,0,255 &&
        near_colour grid "$(button_x 3)" "$(button_y 3)" 255,255,0
}

smoke_shot before-show
! near_colour before-show "$(button_x 0)" "$(button_y 0)" 255,0,0 || fail "a thumbnail before Show"

# Show, in the bottom row.
click_in_main 280 280
until_true 20 thumbnails_shown || fail "the grid does not show the four thumbnails"
echo "thumbnails shown"

# The fourth thumbnail opens the yellow icon, centred on the black screen.
click_in_main "$(button_x 3)" "$(button_y 3)"
until_true 10 viewer_window_id || fail "the thumbnail click did not open the viewer"
until_true 10 viewer_active || fail "the viewer did not take the focus"
until_true 10 screen_channel_is 640 512 g 255 \
    || fail "the viewer does not show the clicked file"
smoke_shot viewer
expect_pixel viewer 640 512 "255,255,0"
expect_pixel viewer 624 496 "255,255,0"
expect_pixel viewer 623 512 "0,0,0"
expect_pixel viewer 656 512 "0,0,0"

xdotool key Escape
until_true 10 viewer_hidden || fail "Esc did not close the viewer"
smoke_close_main_and_expect_exit_0
echo "thumbs smoke passed"
