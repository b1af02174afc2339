#!/usr/bin/env bash
# The program as `cmake --install` lays it out: its desktop entry, named by the application id,
# its metainfo and icons where a desktop finds them; then, in that installed program, the About
# box opened from the menu with the keyboard, its icon and texts on screen, and Esc closing it.
source "$(dirname "$0")/lib.sh"

SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
build=$(dirname "$BINARY")
while [ "$build" != / ] && [ ! -f "$build/CMakeCache.txt" ]; do build=$(dirname "$build"); done
[ -f "$build/CMakeCache.txt" ] || fail "no build folder above $BINARY"

PREFIX="$FIXTURE/prefix"
cmake --install "$build" --prefix "$PREFIX" >"$SMOKE_OUT/install.log" || fail "cmake --install failed"
ID=invalid.orvindel.Orvindel
DESKTOP="$PREFIX/share/applications/$ID.desktop"
ICON="$PREFIX/share/icons/hicolor/32x32/apps/$ID.png"
[ -x "$PREFIX/bin/orvindel" ] || fail "no program in $PREFIX/bin"
[ -f "$DESKTOP" ] || fail "no desktop entry $ID.desktop in $PREFIX/share/applications"
[ -f "$PREFIX/share/metainfo/$ID.metainfo.xml" ] || fail "no AppStream metainfo in $PREFIX/share/metainfo"
[ -f "$PREFIX/share/icons/hicolor/48x48/apps/$ID.png" ] || fail "no 48 x 48 icon, the theme's least"
[ -f "$PREFIX/share/icons/hicolor/scalable/apps/$ID.svg" ] || fail "no scalable icon"
cmp -s "$ICON" "$SOURCE/src/main/orvindel-icon.png" || fail "the installed icon is not the window icon"
[ "$(identify -format '%wx%h' "$ICON")" = 32x32 ] || fail "the installed icon is not 32 x 32"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$DESKTOP" || fail "the desktop entry does not validate"
fi
entry() { sed -n "s/^$1=//p" "$DESKTOP"; }
[ "$(entry Name)" = Orvindel ] || fail "the desktop entry is not named Orvindel"
[ "$(entry Type)" = Application ] || fail "the desktop entry is no application"
# Exec and Icon name what was installed, found through PATH and the icon theme.
[ -x "$PREFIX/bin/$(entry Exec)" ] || fail "Exec= does not name the installed program"
[ "$(entry Icon).png" = "$(basename "$ICON")" ] || fail "Icon= does not name the installed icon"

smoke_start_display
smoke_start_program "$FIXTURE" "$PREFIX/bin/orvindel"

# The desktop tells the window by its class and shows its icon.
xprop -id "$MAIN_WINDOW" WM_CLASS | grep -q "\"$(entry StartupWMClass)\"" \
    || fail "WM_CLASS does not hold $(entry StartupWMClass): $(xprop -id "$MAIN_WINDOW" WM_CLASS)"
xprop -id "$MAIN_WINDOW" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "the window has no 32 x 32 icon"

# Help, then its one item, by their access keys.
xdotool windowactivate --sync "$MAIN_WINDOW"
xdotool key alt+h
xdotool key a
until_true 10 about_window_id || fail "the About box did not open"
ABOUT_WINDOW=$(about_window_id)
xprop -id "$ABOUT_WINDOW" _NET_WM_ICON | grep -q 'Icon (32 x 32)' || fail "the About box has no icon"
[ "$(xdotool getwindowname "$ABOUT_WINDOW")" = "Orvindelのバージョン情報" ] \
    || fail "the About box is captioned $(xdotool getwindowname "$ABOUT_WINDOW")"
info=$(xwininfo -id "$ABOUT_WINDOW")
x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
[ "$(awk '/Width:/ {print $2}' <<<"$info")x$(awk '/Height:/ {print $2}' <<<"$info")" = 382x84 ] \
    || fail "the About box's inner area is not 382 x 84"
# Centred on the 1280 x 1024 screen, give or take the window manager's frame.
[ $((x + 191 - 640)) -ge -20 ] && [ $((x + 191 - 640)) -le 20 ] || fail "not centred across: x=$x"
[ $((y + 42 - 512)) -ge -40 ] && [ $((y + 42 - 512)) -le 40 ] || fail "not centred down: y=$y"
# Wait for the box's paint, then read it: the icon stands inside picIcon's 2-pixel border.
icon_x=$((x + 16 + 2))
icon_y=$((y + 16 + 2))
until_true 10 screen_channel_is $((icon_x + 20)) $((icon_y + 24)) b 0 \
    || fail "the icon did not show"
smoke_shot about
expect_pixel about $((icon_x + 20)) $((icon_y + 24)) "255,255,0"
expect_pixel about $((icon_x + 14)) $((icon_y + 5)) "0,0,255"
expect_pixel about $((icon_x + 4)) $((icon_y + 14)) "192,192,192"
# Text was drawn in the labels' rows: something darker than the face within each.
dark_in_row() {
    convert "$SMOKE_OUT/about.png" -crop "$3x$4+$1+$2" -colorspace gray -format '%[fx:int(255*minima)]' info:
}
for row in "64 16 305 17 lblTitle" "64 32 305 17 lblVersion" "112 48 161 17 txtHttp" \
    "112 64 161 18 txtDisclaimer" "64 48 41 17 Label1" "64 64 41 17 Label2"; do
    set -- $row
    [ "$(dark_in_row $((x + $1)) $((y + $2)) "$3" "$4")" -lt 100 ] || fail "$5 shows no text"
done

# Esc reaches the box only once the window manager has made it the active window.
until_true 10 window_active "$ABOUT_WINDOW" || fail "the About box did not take the focus"
xdotool key Escape
until_true 10 about_hidden || fail "Esc did not close the About box"
until_true 10 main_window_id || fail "the main window is gone"
smoke_shot after-about
smoke_close_main_and_expect_exit_0
echo "about smoke passed"
