#!/usr/bin/env bash
# The main window by the keyboard alone: Tab into the file list opens nothing, a key picks a
# file and opens it, Esc comes back to the list, Tab and Enter build the thumbnails and open one;
# a folder named in code page 932 is entered and its picture opens.
source "$(dirname "$0")/lib.sh"

convert -size 200x100 xc:'#ff0000' "BMP3:$FIXTURE/a-red.bmp"
convert -size 40x40 xc:'#00ff00' "BMP3:$FIXTURE/b-green.bmp"
# 画像, as a disk from an old Windows system names it.
SJIS=$'\x89\xe6\x91\x9c'
mkdir "$FIXTURE/$SJIS"
convert -size 60x60 xc:'#0000ff' "BMP3:$FIXTURE/blue.bmp"
mv "$FIXTURE/blue.bmp" "$FIXTURE/$SJIS/"$'\x90\xc2'.bmp  # 青.bmp

smoke_start_display
smoke_start_program "$FIXTURE"
centre_is() { screen_channel_is 640 512 "$1" 255; }

# The focus starts in the drive list; two Tabs reach the file list. Had the focus opened the
# first file, End would go to the viewer and leave the red picture there.
xdotool key Tab Tab
xdotool key End
until_true 10 viewer_window_id || fail "End in the file list did not open the last file"
until_true 10 viewer_active || fail "the viewer did not take the focus"
until_true 10 centre_is g || fail "the viewer does not show the last file"
smoke_shot last-file
expect_pixel last-file 640 512 "0,255,0"
xdotool key Escape
until_true 10 viewer_hidden || fail "Esc did not close the viewer"
until_true 10 window_active "$MAIN_WINDOW" || fail "the main window did not come back"

# Home picks the first file in the list, which still has the focus.
xdotool key Home
until_true 10 viewer_window_id || fail "Home in the file list did not open the first file"
until_true 10 viewer_active || fail "the viewer did not take the focus"
until_true 10 centre_is r || fail "the viewer does not show the first file"
# Delete yields no character: the viewer stays. Then Esc closes it.
xdotool key Delete
xdotool key Escape
until_true 10 viewer_hidden || fail "Esc did not close the viewer"
smoke_shot after-delete-and-escape
until_true 10 window_active "$MAIN_WINDOW" || fail "the main window did not come back"

# Shift+Tab types a Tab, as on Windows, and closes the viewer like any character.
xdotool key End
until_true 10 viewer_active || fail "End in the file list did not open the last file"
xdotool key shift+Tab
until_true 10 viewer_hidden || fail "Shift+Tab did not close the viewer"
until_true 10 window_active "$MAIN_WINDOW" || fail "the main window did not come back"
xdotool key Home
until_true 10 viewer_active || fail "Home in the file list did not open the first file"
xdotool key Escape
until_true 10 viewer_hidden || fail "Esc did not close the viewer"
until_true 10 window_active "$MAIN_WINDOW" || fail "the main window did not come back"

# Tab goes on past the grid's box and the progress box to Show, and Enter builds the
# thumbnails. Show is disabled while it runs and keeps the focus, as on Windows, and has it
# again when the run ends; from there Tab goes past the disabled Stop button round through the
# lists and the grid's box to the first thumbnail, and Enter opens it.
xdotool key Tab Tab Tab
xdotool key Return
thumbnail_drawn() {
    smoke_shot grid
    local info x y
    info=$(xwininfo -id "$MAIN_WINDOW")
    x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    y=$(($(awk '/Absolute upper-left Y/ {print $4}' <<<"$info") + $(awk '/Height:/ {print $2}' <<<"$info") - 297))
    [ "$(pixel grid $((x + 194)) $((y + 40)))" = "255,0,0" ]
}
until_true 20 thumbnail_drawn || fail "Enter on Show did not draw the thumbnails"
xdotool key Tab Tab Tab Tab Tab
xdotool key Return
until_true 10 viewer_window_id || fail "Enter on the first thumbnail did not open it"
until_true 10 viewer_active || fail "the viewer did not take the focus"
until_true 10 centre_is r || fail "the viewer does not show the first thumbnail's file"
xdotool key Escape
until_true 10 viewer_hidden || fail "Esc did not close the viewer"
until_true 10 window_active "$MAIN_WINDOW" || fail "the main window did not come back"

# Into the folder named in code page 932: Shift+Tab back to the folder list, Down to the folder,
# Enter; then Tab and Down open its picture.
xdotool key shift+Tab shift+Tab shift+Tab
xdotool key Down Return
xdotool key Tab Down
until_true 10 viewer_window_id || fail "the picture in the code page 932 folder did not open"
until_true 10 viewer_active || fail "the viewer did not take the focus"
until_true 10 centre_is b || fail "the viewer does not show the blue picture"
smoke_shot cp932-picture
xdotool key Escape
until_true 10 viewer_hidden || fail "Esc did not close the viewer"
smoke_close_main_and_expect_exit_0
echo "keyboard smoke passed"
