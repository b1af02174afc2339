#!/usr/bin/env bash
# What a screen reader reads over AT-SPI, on a bus of the scenario's own: the main window is a
# frame whose lists, grid, scroll bar and progress bar are named; the About box is a modal
# dialog; the viewer names the picture shown, and the new one at each step, and says when a
# picture cannot be shown.
if [ -z "${ATSPI_SMOKE_BUS:-}" ]; then
    command -v dbus-run-session >/dev/null || { echo "skipped: dbus-run-session is not installed"; exit 77; }
    # The accessibility bus that the session starts puts its socket in the runtime folder the
    # session was given: one of the scenario's own, which no other scenario's bus can take.
    ATSPI_BUS_RUNTIME=$(mktemp -d)
    chmod 0700 "$ATSPI_BUS_RUNTIME"
    export ATSPI_BUS_RUNTIME
    XDG_RUNTIME_DIR=$ATSPI_BUS_RUNTIME ATSPI_SMOKE_BUS=1 exec dbus-run-session -- bash "$0" "$@"
fi
source "$(dirname "$0")/lib.sh"
trap 'smoke_cleanup; rm -rf "$ATSPI_BUS_RUNTIME"' EXIT
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "skipped: python3-pyatspi is not installed"; exit 77; }
# Qt speaks to the accessibility bus without waiting for a screen reader to switch it on.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1

tree() { /usr/bin/python3 "$SMOKE_DIR/atspi_tree.py" Orvindel >"$SMOKE_OUT/tree.txt" 2>>"$SMOKE_OUT/atspi.log"; }
# tree_has PATTERN: a line of the tree, read anew, matches the extended regular expression.
tree_has() { tree && grep -Eq "$1" "$SMOKE_OUT/tree.txt"; }
expect_in_tree() {
    until_true 10 tree_has "$1" || { cat "$SMOKE_OUT/tree.txt" >&2; fail "$2"; }
}

convert -size 200x100 xc:'#ff0000' "BMP3:$FIXTURE/a.bmp"
printf 'not a picture' >"$FIXTURE/b.jpg"
smoke_start_display
# The accessibility bus and its registry up before the program, which registers at its start.
registry_up() { /usr/bin/python3 -c 'import pyatspi; pyatspi.Registry.getDesktop(0).childCount'; }
until_true 10 registry_up || fail "the accessibility bus did not start"
smoke_start_program "$FIXTURE"

expect_in_tree '^0\|frame\|Orvindel\|' "the main window is no frame named Orvindel"
cp "$SMOKE_OUT/tree.txt" "$SMOKE_OUT/main.txt"
for line in '\|combo box\|C: \[[^|]*\]\|ドライブ\|' '\|tree\|フォルダ\|' '\|list\|ファイル\|' \
    '\|panel\|サムネイル\|' '\|scroll bar\|サムネイルのスクロール\|' \
    '\|progress bar\|プロセスバー\|[^|]*\|[^|]*\|value=0$' '\|push button\|表示\(V\)\|'; do
    grep -Eq "$line" "$SMOKE_OUT/main.txt" || { cat "$SMOKE_OUT/main.txt" >&2; fail "no $line in the tree"; }
done

open_about_box
expect_in_tree '^0\|dialog\|Orvindelのバージョン情報\|[^|]*\|modal' "the About box is no modal dialog"
xdotool key Escape
until_true 10 about_hidden || fail "Esc did not close the About box"

open_viewer
expect_in_tree '^0\|frame\|a\.bmp\|' "the viewer's frame does not name the picture"
expect_in_tree '\|image\|a\.bmp\|[^|]*\|[^|]*focused' "the focused picture is not named"
xdotool key Right
expect_in_tree '\|image\|b\.jpg この画像は表示できません。\|[^|]*\|[^|]*focused' \
    "the picture that cannot be shown is not told"
xdotool key Left
expect_in_tree '\|image\|a\.bmp\|[^|]*\|[^|]*focused' "the step back is not told"
xdotool key Escape
until_true 10 viewer_hidden || fail "Esc did not close the viewer"
smoke_close_main_and_expect_exit_0
echo "atspi smoke passed"
