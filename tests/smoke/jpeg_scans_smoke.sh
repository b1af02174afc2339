#!/usr/bin/env bash
# Show over a folder whose first file is a 64 KB progressive JPEG of thousands of empty scans over
# a 16384 x 8192 frame: the run refuses it at once and goes on to the next files, the
# progressive thumbnails among them drawn from the scans they need in their own colours.
source "$(dirname "$0")/lib.sh"

convert -size 16x16 xc:gray50 ppm:- | cjpeg -grayscale -progressive >"$FIXTURE/small.jpg" 2>/dev/null ||
    { echo "skipped: cjpeg is not installed"; exit 77; }
# The small file up to its second scan, its frame made large, one empty AC scan after another.
"$PYTHON" - "$FIXTURE/small.jpg" "$FIXTURE/a-scans.jpg" <<'PY'
import sys
small = open(sys.argv[1], "rb").read()
second = small.index(b"\xff\xda", small.index(b"\xff\xda") + 2)
head = bytearray(small[:second])
frame = head.index(b"\xff\xc2")
head[frame + 5:frame + 9] = (8192).to_bytes(2, "big") + (16384).to_bytes(2, "big")
component = head[frame + 10]
empty = b"\xff\xda\x00\x08\x01" + bytes([component]) + b"\x00\x01\x3f\x00"
open(sys.argv[2], "wb").write(bytes(head) + empty * 6000 + b"\xff\xd9")
PY
rm "$FIXTURE/small.jpg"
convert -size 200x100 xc:'#ff0000' "BMP3:$FIXTURE/b-red.bmp"
convert -size 1600x1200 xc:'#0000ff' -interlace JPEG -quality 95 "$FIXTURE/c-blue.jpg"
convert -size 1200x800 xc:'#ffff00' -interlace JPEG -sampling-factor 1x1 "$FIXTURE/d-yellow.jpg"

smoke_start_display
smoke_start_program "$FIXTURE"

locate_main_inner_area
later_thumbnails_shown() {
    smoke_shot grid
    near_colour grid "$(button_x 1)" "$(button_y 1)" 255,0,0 &&
        near_colour grid "$(button_x 2)" "$(button_y 2)" 0,0,255 &&
        near_colour grid "$(button_x 3)" "$(button_y 3)" 255,255,0
}

# Show, in the bottom row. libjpeg alone would spend about 40 s on the first file's scans.
started=$(date +%s)
click_in_main 280 280
until_true 15 later_thumbnails_shown || fail "the files after the one of many scans are not shown"
echo "the three thumbnails after it shown in $(($(date +%s) - started)) s"
kill -0 "$PROGRAM_PID" || fail "the program ended"
