#!/usr/bin/env bash
# A copy of the program in a folder the user may not write, whose add.dat it writes in place, was
# killed during a save: add.dat is cut short in the middle of a line, and the copy of the old
# list it kept before writing is whole in $XDG_CONFIG_HOME/orvindel. The next start says so
# before the main window shows; the registration after it saves every old favorite with the new
# one, and the copy goes.
source "$(dirname "$0")/lib.sh"
command -v setpriv >/dev/null || { echo "skipped: setpriv is not installed"; exit 77; }

mkdir -p "$FIXTURE/locked" "$FIXTURE/config/orvindel" "$FIXTURE/pics"
cp "$BINARY" "$FIXTURE/locked/orvindel"
add_dat="$FIXTURE/locked/add.dat"
copy="$FIXTURE/config/orvindel/add.dat.bak"
printf 'C:\\kept1\r\nC:\\kept2\r\nC:\\kept3\r\n' >"$copy"
# The save that was killed wrote the old list with one more favorite; it got 14 bytes far.
printf 'C:\\kept1\r\nC:\\ke' >"$add_dat"
chmod 0555 "$FIXTURE/locked"
# Root as well obeys the folder's permissions once it gives up its right to override them.
printf '#!/bin/sh\nexec setpriv --bounding-set=-dac_override,-dac_read_search env XDG_CONFIG_HOME=%q %q\n' \
    "$FIXTURE/config" "$FIXTURE/locked/orvindel" >"$FIXTURE/locked-orvindel"
chmod +x "$FIXTURE/locked-orvindel"
pics=$(realpath "$FIXTURE/pics")

smoke_start_display
(cd "$FIXTURE/pics" && exec "$FIXTURE/locked-orvindel") >"$SMOKE_OUT/program.log" 2>&1 &
PROGRAM_PID=$!
# The message comes while the main window loads, before it shows; it has the title for caption.
until_true 20 main_window_id || fail "no window came"
message=$(main_window_id)
smoke_shot recovered
xdotool windowactivate --sync "$message" >/dev/null 2>&1 || true
xdotool key Return
other_window() { xdotool search --onlyvisible --name '^Orvindel$' | grep -vx "$message" | head -n 1 | grep .; }
until_true 20 other_window || fail "no main window after the message"
MAIN_WINDOW=$(other_window)
until_true 10 main_window_settled || fail "the window Orvindel did not settle"
! xdotool search --onlyvisible --name '^Orvindel$' | grep -qx "$message" || fail "the message stayed"
[ -f "$copy" ] || fail "the copy went before a save"

# お気に入り(&X), then このフォルダのパスを登録(&A).
xdotool windowactivate --sync "$MAIN_WINDOW" >/dev/null 2>&1 || xdotool windowfocus --sync "$MAIN_WINDOW"
xdotool key alt+x
xdotool key a
printf 'C:\\kept1\r\nC:\\kept2\r\nC:\\kept3\r\nC:%s\r\n' "${pics//\//\\}" >"$SMOKE_OUT/expected-add.dat"
saved() { cmp -s "$add_dat" "$SMOKE_OUT/expected-add.dat"; }
until_true 10 saved || fail "add.dat holds $(od -An -c "$add_dat" | tr -s ' ')"
until_true 10 bash -c "[ ! -e '$copy' ]" || fail "the copy stayed after the save"
smoke_close_main_and_expect_exit_0
cmp "$add_dat" "$SMOKE_OUT/expected-add.dat" || fail "the close changed add.dat"
echo "favorites recovery smoke passed"
