#!/usr/bin/env bash
# Registers the folder shown through the favorites menu with the keyboard, sees the menu grow by
# an item whose row holds a caption, closes the program and finds add.dat beside the executable
# holding exactly that path in code page 932 with CR LF; the next run lists it in the delete
# dialog. The program runs as a copy in the fixture folder, so that its add.dat lies there and
# goes with it. Last, a copy in a folder the user may not write keeps the same list in
# $XDG_CONFIG_HOME/orvindel instead.
source "$(dirname "$0")/lib.sh"

mkdir -p "$FIXTURE/bin" "$FIXTURE/画像"
cp "$BINARY" "$FIXTURE/bin/orvindel"
convert -size 20x20 xc:'#0000ff' "BMP3:$FIXTURE/画像/a.bmp"
shown=$(realpath "$FIXTURE/画像")
add_dat="$FIXTURE/bin/add.dat"
# C: is the host's root: /tmp/x/画像 is C:\tmp\x\画像.
printf 'C:%s\r\n' "${shown//\//\\}" | iconv -f UTF-8 -t CP932 >"$SMOKE_OUT/expected-add.dat"

dialog_id() { xdotool search --onlyvisible --name '^フォルダのアドレスを削除$' | head -n 1 | grep .; }
dialog_hidden() { ! dialog_id; }
# The list's white inside, once the dialog has been drawn.
dialog_drawn() {
    test "$(import -window "$(dialog_id)" png:- | convert - -format '%[fx:int(255*p{200,100}.r)]' info:)" = 255
}
focus_main() { xdotool windowactivate --sync "$MAIN_WINDOW" >/dev/null 2>&1 || xdotool windowfocus --sync "$MAIN_WINDOW"; }
# The favorites menu's popup, open: the program's one window that the window manager leaves alone.
menu_id() {
    local window
    for window in $(xdotool search --onlyvisible --class orvindel 2>/dev/null); do
        xwininfo -id "$window" | grep -q 'Override Redirect State: yes' && { echo "$window"; return 0; }
    done
    return 1
}
menu_hidden() { ! menu_id; }
# dark_pixels SHOT X Y WIDTH HEIGHT: how many pixels of that part of the screenshot are text-dark.
dark_pixels() {
    convert "$SMOKE_OUT/$1.png" -crop "${4}x${5}+$2+$3" +repage -colorspace Gray -threshold 50% \
        -negate -format '%[fx:int(mean*w*h+0.5)]' info:
}

smoke_start_display
smoke_start_program "$shown" "$FIXTURE/bin/orvindel"
[ ! -e "$add_dat" ] || fail "add.dat was there before the first run"
focus_main
# お気に入り(&X), then このフォルダのパスを登録(&A).
xdotool key alt+x
until_true 10 menu_id || fail "the favorites menu did not open"
read -r _ _ _ empty_height <<<"$(window_rect "$(menu_id)")"
xdotool key a
until_true 10 menu_hidden || fail "the favorites menu stayed open"
# Open the menu once more: the folder is its last item now, below the separator.
xdotool key alt+x
until_true 10 menu_id || fail "the favorites menu did not open again"
read -r menu_x menu_y menu_width menu_height <<<"$(window_rect "$(menu_id)")"
smoke_shot registered
[ "$menu_height" -gt $((empty_height + 16)) ] ||
    fail "the menu grew from $empty_height to $menu_height px high: no item for the new favorite"
# The last item's row, below the fixed items and the separator, holds its caption.
new_row=$(dark_pixels registered "$menu_x" $((menu_y + empty_height + 6)) "$menu_width" \
    $((menu_height - empty_height - 8)))
[ "$new_row" -gt 40 ] || fail "the menu's last item shows no caption ($new_row dark pixels)"
echo "the menu: $empty_height px high empty, $menu_height px with the favorite, its row $new_row dark pixels"
xdotool key Escape
smoke_close_main_and_expect_exit_0

[ -f "$add_dat" ] || fail "no add.dat beside the executable"
cmp "$add_dat" "$SMOKE_OUT/expected-add.dat" ||
    fail "add.dat holds $(od -An -tx1 "$add_dat"), expected $(od -An -tx1 "$SMOKE_OUT/expected-add.dat")"

# The next run reads it back: the delete dialog lists the favorite; Esc closes it.
smoke_start_program "$FIXTURE" "$FIXTURE/bin/orvindel"
focus_main
xdotool key alt+x
xdotool key d
until_true 10 dialog_id || fail "the delete dialog did not open"
until_true 10 dialog_drawn || fail "the delete dialog was not drawn"
# The program's icon for the title bar, where a window without one shows a blank square.
xprop -id "$(dialog_id)" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "the delete dialog has no icon"
smoke_shot dialog
import -window "$(dialog_id)" "$SMOKE_OUT/dialog-window.png"
xdotool key Escape
until_true 10 dialog_hidden || fail "Esc did not close the dialog"
smoke_close_main_and_expect_exit_0
cmp "$add_dat" "$SMOKE_OUT/expected-add.dat" || fail "the second run changed add.dat"

if command -v setpriv >/dev/null; then
    # Root as well obeys the folder's permissions once it gives up its right to override them.
    mkdir -p "$FIXTURE/locked"
    cp "$BINARY" "$FIXTURE/locked/orvindel"
    chmod 0555 "$FIXTURE/locked"
    printf '#!/bin/sh\nexec setpriv --bounding-set=-dac_override,-dac_read_search env XDG_CONFIG_HOME=%q %q\n' \
        "$FIXTURE/config" "$FIXTURE/locked/orvindel" >"$FIXTURE/locked-orvindel"
    chmod +x "$FIXTURE/locked-orvindel"
    smoke_start_program "$shown" "$FIXTURE/locked-orvindel"
    focus_main
    xdotool key alt+x
    xdotool key a
    smoke_close_main_and_expect_exit_0
    [ ! -e "$FIXTURE/locked/add.dat" ] || fail "add.dat was written into the read-only folder"
    cmp "$FIXTURE/config/orvindel/add.dat" "$SMOKE_OUT/expected-add.dat" ||
        fail "the user's add.dat holds $(od -An -tx1 "$FIXTURE/config/orvindel/add.dat" 2>&1)"
fi
echo "favorites smoke passed"
