#!/usr/bin/env bash
# A medium pulled out while its folder is shown: Show says so once, with the message a drive that
# cannot be entered gives, and ends the run instead of drawing a blank thumbnail for every file.
source "$(dirname "$0")/lib.sh"

source "$SMOKE_DIR/medium.sh"
for colour in red green blue yellow cyan magenta; do
    convert -size 200x100 "xc:$colour" "BMP3:$SOURCE/$colour.bmp"
done
start_medium "$FIXTURE/stick"

smoke_start_display
smoke_start_program "$SHARE"

# Pulled: its daemon gone, every request fails as a device that is not there.
kill -9 "$MEDIUM_PID"
wait "$MEDIUM_PID" 2>/dev/null || true
click_in_main 280 280
boxes() { xdotool search --onlyvisible --name '^Orvindel$' | wc -l; }
box_shown() { [ "$(boxes)" -eq 2 ]; }
until_true 20 box_shown || fail "no message about the medium"
smoke_shot message
xdotool key Return
box_gone() { [ "$(boxes)" -eq 1 ]; }
until_true 10 box_gone || fail "the message did not close"
# Show is back: the run has ended after its one message.
smoke_shot after
echo "one message, and the run ended"
smoke_close_main_and_expect_exit_0
