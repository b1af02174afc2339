#!/usr/bin/env bash
# Natively on Wayland, with a mouse of the scenario's own (virtual_pointer.py): wheel notches over
# the closed drive list while the file list has the focus leave the focus where it is; the list
# opens below its box, from the keyboard and from a click, and leaves the menu bar as it was.
source "$(dirname "$0")/wayland.sh"

convert -size 200x100 xc:'#ff0000' "BMP3:$FIXTURE/a-red.bmp"
convert -size 40x40 xc:'#00ff00' "BMP3:$FIXTURE/b-green.bmp"
wayland_start_compositor 1
mkfifo "$FIXTURE/pointer"
/usr/bin/python3 "$SMOKE_DIR/virtual_pointer.py" <"$FIXTURE/pointer" >"$SMOKE_OUT/pointer.log" 2>&1 &
POINTER_PID=$!
exec 8>"$FIXTURE/pointer"
trap 'exec 8>&-; kill "$POINTER_PID" 2>/dev/null || true; wayland_cleanup' EXIT
until_true 10 grep -q '^ready$' "$SMOKE_OUT/pointer.log" ||
    fail "the virtual pointer did not come up: $(cat "$SMOKE_OUT/pointer.log")"
wayland_start_program "$FIXTURE"
# pointer COMMAND: one command to the pointer, and a wait until the compositor has taken it.
POINTER_DONE=0
pointer_took() { [ "$(grep -c '^done$' "$SMOKE_OUT/pointer.log")" -ge "$1" ]; }
pointer() {
    echo "$*" >&8
    POINTER_DONE=$((POINTER_DONE + 1))
    until_true 10 pointer_took "$POINTER_DONE" ||
        fail "the pointer did not take '$*': $(cat "$SMOKE_OUT/pointer.log")"
}

# The window's rect in sway's tree starts at the menu bar; the inner area is its last 297 px,
# and the drive list stands at (8, 0) in it, 129 x 20 px.
read -r x y _ height <<<"$(window rect Orvindel)"
inner_y=$((y + height - 297))
crop() { convert "$SMOKE_OUT/$1.png" -crop "$2" +repage "$SMOKE_OUT/$1-$3.png"; }
# The menu bar, less its last rows, where the box's frame, drawn anew as it opens, may reach.
menu_bar() { crop "$1" "150x$((inner_y - y - 3))+$x+$y" menu; }
differ() { [ "$(compare -metric AE "$SMOKE_OUT/$1" "$SMOKE_OUT/$2" null: 2>&1 || true)" != 0 ]; }
# Whether the row just below the box is the list's current drive, drawn in the highlight's blue
# (as the only drive, C: is the current one).
highlighted_below_box() {
    shot "$1" >/dev/null
    [ "$(convert "$SMOKE_OUT/$1.png" -format \
        "%[fx:p{$((x + 100)),$((inner_y + 23))}.b > 0.7 && p{$((x + 100)),$((inner_y + 23))}.r < 0.35]" \
        info:)" = 1 ]
}

over_drive_list() { pointer move $((x + 72)) $((inner_y + 10)); }

shot closed
menu_bar closed
! highlighted_below_box closed || fail "something blue stands below the closed drive list"

# Two Tabs from the drive list to the file list; the notches over the drive list leave the focus
# there, so that End opens the last file.
key Tab
key Tab
over_drive_list
pointer wheel 1
pointer wheel -1
pointer wheel 1
key End
until_true 10 window_focused Form2 || fail "End did not open a file: the wheel took the focus"
key Escape
until_true 10 window_focused Orvindel || fail "Esc did not close the viewer"

key shift Tab
key shift Tab
key alt Down
until_true 10 highlighted_below_box open || fail "the drive list did not drop down below its box"
menu_bar open
! differ open-menu.png closed-menu.png || fail "the open drive list covers the menu bar"
key Escape
until_true 10 eval '! highlighted_below_box after' || fail "Esc did not close the drive list"

# A click opens it too, which shows that the pointer stands over the list.
over_drive_list
pointer click
until_true 10 highlighted_below_box clicked || fail "a click on the drive list did not drop it down"
key Escape
until_true 10 eval '! highlighted_below_box after' || fail "Esc did not close the drive list"

close_main_and_expect_exit_0
echo "wayland drive list smoke passed"
