#!/usr/bin/env bash
# Natively on Wayland, at scale 1: the viewer covers the output with the picture at its natural
# size in the middle; the About box stays above the main window when that is activated; F10 and
# Alt alone select the menu bar; the window closes with exit code 0.
source "$(dirname "$0")/wayland.sh"

mkdir "$FIXTURE/pictures"
lined_picture "$FIXTURE/pictures/a-lined.bmp"
wayland_start_compositor 1
wayland_start_program "$FIXTURE/pictures"

open_viewer
[ "$(window rect Form2)" = "0 0 1280 1024" ] || fail "the viewer covers $(window rect Form2), not the output"
[ "$(window fullscreen Form2)" = yes ] || fail "the viewer is not full screen"
until_true 10 screen_channel_is 640 512 r 255 || fail "the picture did not show"
shot viewer
expect_picture_at viewer 490 412 300 200

key Escape
until_true 10 window_gone Form2 || fail "Esc did not close the viewer"
until_true 10 window_focused Orvindel || fail "the main window did not get the focus back"

# Help, then its one item; then the main window is activated by the compositor.
ABOUT="Orvindelのバージョン情報"
open_about() {
    key alt h
    key a
    until_true 3 window_focused "$ABOUT"
}
# The menu's popup maps on its own time, later still on a busy machine: a letter that comes
# first goes to the window, and the menu is closed and opened again.
opened=no
for _ in 1 2 3 4 5 6; do
    open_about && { opened=yes; break; }
    key Escape
done
[ "$opened" = yes ] || fail "the About box did not open"
swaymsg '[title="^Orvindel$"] focus' >/dev/null
until_true 10 window_focused "$ABOUT" || fail "the About box stayed behind the main window"
shot about
key Escape
until_true 10 window_gone "$ABOUT" || fail "Esc did not close the About box"

# F10, and Alt pressed and released alone, select the menu bar: H then A open the About box.
for select in F10 Alt_L; do
    opened=no
    for _ in 1 2 3 4 5 6; do
        # shellcheck disable=SC2086
        key $select
        key h
        key a
        until_true 3 window_focused "$ABOUT" && { opened=yes; break; }
        key Escape
        key Escape
    done
    [ "$opened" = yes ] || fail "$select did not select the menu bar: H then A opened no About box"
    key Escape
    until_true 10 window_gone "$ABOUT" || fail "Esc did not close the About box"
    until_true 10 window_focused Orvindel || fail "the main window did not get the focus back"
done

close_main_and_expect_exit_0
echo "wayland smoke passed"
