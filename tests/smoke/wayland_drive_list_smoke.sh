#!/usr/bin/env bash
# Natively on Wayland: the drive list, which has the focus at start, opens from the keyboard
# below its box, as on Windows, and leaves the menu bar above it as it was.
source "$(dirname "$0")/wayland.sh"

convert -size 200x100 xc:'#ff0000' "BMP3:$FIXTURE/a-red.bmp"
wayland_start_compositor 1
wayland_start_program "$FIXTURE"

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

shot closed
menu_bar closed
! highlighted_below_box closed || fail "something blue stands below the closed drive list"
key alt Down
until_true 10 highlighted_below_box open || fail "the drive list did not drop down below its box"
menu_bar open
! differ open-menu.png closed-menu.png || fail "the open drive list covers the menu bar"
key Escape
until_true 10 eval '! highlighted_below_box after' || fail "Esc did not close the drive list"

close_main_and_expect_exit_0
echo "wayland drive list smoke passed"
