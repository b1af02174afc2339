#!/usr/bin/env bash
# Drives as a user meets them, with a stick (a loop-mounted image), a share whose server never
# answers (a FUSE mount whose daemon answers no request) and a stick hidden under a later mount,
# all under /mnt in a mount namespace of the scenario's own that goes with it: the window shows
# at start; a wheel notch over the closed drive list changes the drive only where the list has
# the focus, and never takes the focus; the list drops down below the box; choosing the share
# says the device is not ready and the last good drive comes back; the program still ends with
# exit code 0.
set -euo pipefail

if [ -z "${ORVINDEL_DRIVES_NAMESPACE:-}" ]; then
    [ "$(id -u)" = 0 ] || { echo "skipped: mounting needs root"; exit 77; }
    { [ -c /dev/fuse ] && grep -qw fuse /proc/filesystems; } ||
        { echo "skipped: no FUSE on this machine"; exit 77; }
    for tool in unshare mke2fs python3; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    done
    unshare -m --propagation private true 2>/dev/null ||
        { echo "skipped: no mount namespace of our own"; exit 77; }
    ORVINDEL_DRIVES_NAMESPACE=1 exec unshare -m --propagation private bash "$0" "$@"
fi

source "$(dirname "$0")/lib.sh"

SHARE_PID=
MEDIA=$(mktemp -d)
drives_cleanup() {
    smoke_cleanup
    # The share's requests fail once its daemon is gone; then nothing waits on the mounts.
    [ -n "$SHARE_PID" ] && kill "$SHARE_PID" 2>/dev/null || true
    umount -l /mnt 2>/dev/null || true
    rm -rf "$MEDIA"
}
trap drives_cleanup EXIT

# A /mnt of our own, so that the mount points leave nothing behind outside.
mount -t tmpfs orvindel-mnt /mnt
mkdir /mnt/a-stick /mnt/b-share
mke2fs -q -t ext4 -L STICK "$MEDIA/stick.img" 8M >/dev/null
mount -o loop "$MEDIA/stick.img" /mnt/a-stick 2>/dev/null ||
    { echo "skipped: no loop device to mount a stick on"; exit 77; }
convert -size 30x30 xc:'#0000ff' "BMP3:/mnt/a-stick/blue.bmp"
# A second stick, hidden under a folder mounted over later: no drive. Listed, it would come
# first, as D:, where the wheel below expects the stick.
mkdir -p /mnt/0-hidden/stick
mke2fs -q -t ext4 -L HIDDEN "$MEDIA/hidden.img" 8M >/dev/null
mount -o loop "$MEDIA/hidden.img" /mnt/0-hidden/stick
mount -t tmpfs orvindel-over /mnt/0-hidden
"$PYTHON" "$SMOKE_DIR/dead_share.py" /mnt/b-share >"$SMOKE_OUT/share.log" 2>&1 &
SHARE_PID=$!
until_true 10 grep -q '^mounted$' "$SMOKE_OUT/share.log" || fail "the share did not mount: $(cat "$SMOKE_OUT/share.log")"
# What the program is up against: a stat of the share that waits in the kernel, past any signal.
stat /mnt/b-share >/dev/null 2>&1 &
stat_waits() { [ "$(ps -o wchan= -p "$1")" = request_wait_answer ]; }
until_true 10 stat_waits $! || fail "a stat of the share did not hang: $(ps -o stat=,wchan= -p $!)"

convert -size 200x100 xc:'#ff0000' "BMP3:$FIXTURE/a-red.bmp"
convert -size 40x40 xc:'#00ff00' "BMP3:$FIXTURE/b-green.bmp"

smoke_start_display
started=$(date +%s%N)
smoke_start_program "$FIXTURE"
echo "the window showed $(( ($(date +%s%N) - started) / 1000000 )) ms after the start"

# INNER_X INNER_Y: the main window's inner area on the screen, below the menu bar.
read_inner() {
    local info height
    info=$(xwininfo -id "$MAIN_WINDOW")
    INNER_X=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
    MENU_Y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
    height=$(awk '/Height:/ {print $2}' <<<"$info")
    INNER_Y=$((MENU_Y + height - 297))
}
read_inner
# The drive list stands at (8, 0) in the inner area, 129 x 20 px.
over_drive_list() { xdotool mousemove "$((INNER_X + 72))" "$((INNER_Y + 10))"; }
thumbnail_drawn() {
    smoke_shot grid
    [ "$(pixel grid $((INNER_X + 194)) $((INNER_Y + 40)))" = "255,0,0" ]
}
grid_empty() { ! thumbnail_drawn; }
# expect_key_opens KEY r|g WHAT: KEY (Home or End) opens the red or the green file of the
# fixture in the viewer, which it does only when the file list has the focus, lists the fixture
# and has not that file selected already.
expect_key_opens() {
    xdotool key "$1"
    until_true 10 viewer_active || fail "$1 did not open a file $3"
    until_true 10 screen_channel_is 640 512 "$2" 255 || fail "$1 did not open the file it should $3"
    xdotool key Escape
    until_true 10 viewer_hidden || fail "Esc did not close the viewer"
    until_true 10 window_active "$MAIN_WINDOW" || fail "the main window did not come back"
}

# Show builds the grid; three Tabs from Show go round past the disabled Stop button to the
# file list.
xdotool key alt+v
until_true 20 thumbnail_drawn || fail "Show did not draw the thumbnails"
xdotool key Tab Tab Tab

# Notches over the closed drive list while the file list has the focus: nothing changes, and the
# focus stays in the file list, which End then shows (the keys come after the notches).
over_drive_list
xdotool click 5 click 4 click 5
expect_key_opens End g "after the wheel over the drive list"
thumbnail_drawn || fail "the wheel over the drive list emptied the grid"

# With the focus, a notch down goes to the stick (D:, as the hidden one is no drive) and empties
# the grid; one up comes back.
xdotool key shift+Tab shift+Tab
over_drive_list
xdotool click 5
until_true 10 grid_empty || fail "a notch over the focused drive list did not change the drive"
xdotool click 4
xdotool key Tab Tab
expect_key_opens Home r "after the notch back to C:"

# The list opens below the box, the menu bar left as it was, and holds C:, the stick and the
# share.
xdotool key shift+Tab shift+Tab
smoke_shot list-closed
menu_bar() { convert "$SMOKE_OUT/$1.png" -crop "150x$((INNER_Y - MENU_Y))+$INNER_X+$MENU_Y" +repage "$SMOKE_OUT/$1-menu.png"; }
below_box() { convert "$SMOKE_OUT/$1.png" -crop "129x60+$((INNER_X + 8))+$((INNER_Y + 21))" +repage "$SMOKE_OUT/$1-below.png"; }
differ() { [ "$(compare -metric AE "$SMOKE_OUT/$1" "$SMOKE_OUT/$2" null: 2>&1 || true)" != 0 ]; }
list_open() {
    smoke_shot list-open
    below_box list-open
    differ list-open-below.png list-closed-below.png
}
below_box list-closed
opened=$(date +%s%N)
over_drive_list
xdotool click 1
until_true 10 list_open || fail "the drive list did not drop down below the box"
echo "the list opened $(( ($(date +%s%N) - opened) / 1000000 )) ms after the click"
menu_bar list-closed
menu_bar list-open
! differ list-open-menu.png list-closed-menu.png || fail "the open drive list covers the menu bar"

# The share, last in the list, chosen by the keys: the message within a few seconds, then the
# last good drive again.
message_box_shown() { [ "$(xdotool search --onlyvisible --name '^Orvindel$' | wc -l)" -ge 2 ]; }
chosen=$(date +%s%N)
xdotool key End Return
until_true 5 message_box_shown || fail "choosing the share said nothing within 5 s"
echo "the message showed $(( ($(date +%s%N) - chosen) / 1000000 )) ms after the share was chosen"
smoke_shot not-ready
xdotool key Return
until_true 10 window_active "$MAIN_WINDOW" || fail "the main window did not come back after the message"
! message_box_shown || fail "the message box stayed"
xdotool key Tab Tab
expect_key_opens End g "after the share was not ready"

# Once more, the list opens at once though the share still hangs.
opened=$(date +%s%N)
xdotool key shift+Tab shift+Tab
smoke_shot list-closed
below_box list-closed
over_drive_list
xdotool click 1
until_true 10 list_open || fail "the drive list did not open a second time"
echo "the list opened again $(( ($(date +%s%N) - opened) / 1000000 )) ms after the keys"
xdotool key Escape

smoke_close_main_and_expect_exit_0
echo "drives smoke passed"
