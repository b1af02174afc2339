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

# The main window's inner area on the screen: it lies below the menu bar.
info=$(xwininfo -id "$MAIN_WINDOW")
INNER_X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
INNER_Y=$(($(awk '/Absolute upper-left Y/ {print $4}' <<<"$info") + $(awk '/Height:/ {print $2}' <<<"$info") - 297))

# near_colour SHOT X Y R,G,B: some pixel within 6 px of (X, Y) of the inner area is that colour,
# give or take 8 in each channel.
near_colour() {
    local x=$((INNER_X + $2)) y=$((INNER_Y + $3))
    convert "$SMOKE_OUT/$1.png" -crop "13x13+$((x - 6))+$((y - 6))" +repage txt:- |
        awk -v want="$4" -F'[(),]' 'BEGIN { split(want, w, ",") }
            NR > 1 { r = $3 + 0; g = $4 + 0; b = $5 + 0
                     if (r - w[1] <= 8 && w[1] - r <= 8 && g - w[2] <= 8 && w[2] - g <= 8 &&
                         b - w[3] <= 8 && w[3] - b <= 8) found = 1 }
            END { exit !found }'
}

# The grid's container starts 144 px across, its buttons 2 px inside its border; each button is
# 97 x 89 at a pitch of 96 x 88, its thumbnail in its upper middle.
button_x() { echo $((146 + ($1 % 2) * 96 + 48)); }
button_y() { echo $((2 + ($1 / 2) * 88 + 38)); }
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
