#!/usr/bin/env bash
# A folder on a medium whose daemon stops answering (a stale share): Stop ends the run while a
# file's read never returns, with the thumbnails before it shown, and the window still closes
# once the medium answers nothing at all, during a second Show.
source "$(dirname "$0")/lib.sh"

source "$SMOKE_DIR/medium.sh"
convert -size 200x100 xc:'#ff0000' "BMP3:$SOURCE/a-red.bmp"
convert -size 200x100 xc:'#00ff00' "BMP3:$SOURCE/b-green.bmp"
convert -size 200x100 xc:'#0000ff' "BMP3:$SOURCE/stall-blue.bmp"  # its reads never answer
convert -size 200x100 xc:'#ffff00' "BMP3:$SOURCE/z-yellow.bmp"
start_medium "$FIXTURE/share"

smoke_start_display
smoke_start_program "$SHARE"

locate_main_inner_area
# shown_in_button SHOT K R,G,B: the thumbnail of button K is that colour in its upper middle.
shown_in_button() {
    [ "$(pixel "$1" $((INNER_X + $(button_x "$2"))) $((INNER_Y + $(button_y "$2"))))" = "$3" ]
}
first_two_shown() {
    smoke_shot after-stop
    shown_in_button after-stop 0 255,0,0 && shown_in_button after-stop 1 0,255,0
}

# Show, then Stop while the run waits for the file whose read never answers.
click_in_main 280 280
# The bar has passed the second of four files: the run is on the third.
until_true 20 screen_channel_is $((INNER_X + 8 + 84)) $((INNER_Y + 280)) b 255 \
    || fail "the run did not get past the second file"
smoke_shot waiting
click_in_main 208 280
until_true 10 first_two_shown || fail "Stop did not end the run: the grid shows nothing"
echo "Stop ended the run with the two thumbnails before the file that never answers"

# Now nothing answers: Show again, and close the window while the run waits for the stats.
touch "$STALL"
click_in_main 280 280
wmctrl -i -c "$MAIN_WINDOW"
main_window_gone() { ! xdotool search --name '^(Orvindel|Form2)$' >/dev/null 2>&1; }
until_true 10 main_window_gone || fail "the window did not close while the medium answered nothing"
echo "the window closed while the medium answered nothing"
# A thread still in a request of the medium's keeps the process from its end, whatever it does,
# until the medium answers: then it ends, and well.
rm -f "$STALL"
until_true 20 eval '! kill -0 "$PROGRAM_PID" 2>/dev/null' || fail "the program did not end"
code=0
wait "$PROGRAM_PID" || code=$?
PROGRAM_PID=
[ "$code" = 0 ] || fail "the program ended with exit code $code"
echo "the program ended once the medium answered again"
