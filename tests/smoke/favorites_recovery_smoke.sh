#!/usr/bin/env bash
# A copy of the program in a folder the user may not write, whose add.dat it writes in place, was
# killed during a save: add.dat is cut short in the middle of a line, and the copy of the old
# list it kept before writing is whole in $XDG_CONFIG_HOME/orvindel. The next start says so
# before the main window shows; the registration after it saves every old favorite with the new
# one, and the copy goes. Then the same with a real kill (SIGKILL) as soon as the copy of a
# 64 MiB add.dat is there, while the program writes the file in place.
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
echo "a cut add.dat: every favorite kept"

# start_recovering FOLDER: starts the program in FOLDER after a save that did not finish, answers
# the message it gives before the main window shows, and sets MAIN_WINDOW.
start_recovering() {
    (cd "$1" && exec "$FIXTURE/locked-orvindel") >>"$SMOKE_OUT/program.log" 2>&1 &
    PROGRAM_PID=$!
    until_true 60 main_window_id || fail "no window came"
    message=$(main_window_id)
    xdotool windowactivate --sync "$message" >/dev/null 2>&1 || true
    xdotool key Return
    until_true 60 other_window || fail "no main window after the message"
    MAIN_WINDOW=$(other_window)
    until_true 10 main_window_settled || fail "the window Orvindel did not settle"
}

# Two favorites and 64 MiB of lines that are no favorites (not code page 932), as the old list.
chmod 0755 "$FIXTURE/locked"
mkdir -p "$FIXTURE/pics/two"
two=$(realpath "$FIXTURE/pics/two")
{
    printf 'C:\\kept1\r\nC:\\kept2\r\n'
    awk 'BEGIN { line = sprintf("%c", 255); for (i = 0; i < 1023; i++) line = line "x";
                 for (i = 0; i < 65536; i++) printf "%s\r\n", line }'
} >"$add_dat"
cp "$add_dat" "$SMOKE_OUT/old-add.dat"
chmod 0555 "$FIXTURE/locked"
rm -f "$copy"
smoke_start_program "$FIXTURE/pics" "$FIXTURE/locked-orvindel"
xdotool windowactivate --sync "$MAIN_WINDOW" >/dev/null 2>&1 || xdotool windowfocus --sync "$MAIN_WINDOW"
xdotool key alt+x
xdotool key a
# The copy of the old list is whole once it has its name; the write in place comes right after,
# and the kill as soon as it has emptied add.dat.
old_size=$(stat -c %s "$add_dat")
deadline=$((SECONDS + 60))
until [ -e "$copy" ] && [ "$(stat -c %s "$add_dat")" != "$old_size" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "the save did not start writing add.dat"
done
kill -KILL "$PROGRAM_PID"
wait "$PROGRAM_PID" 2>/dev/null || true
PROGRAM_PID=
echo "killed with add.dat at $(stat -c %s "$add_dat") of $(stat -c %s "$SMOKE_OUT/old-add.dat") bytes"
cmp -s "$copy" "$SMOKE_OUT/old-add.dat" || fail "the copy of the old list is not whole"

if [ -e "$copy" ]; then
    start_recovering "$FIXTURE/pics/two"
    smoke_shot killed-recovered
else
    echo "the save had finished when the kill came"
    smoke_start_program "$FIXTURE/pics/two" "$FIXTURE/locked-orvindel"
fi
xdotool windowactivate --sync "$MAIN_WINDOW" >/dev/null 2>&1 || xdotool windowfocus --sync "$MAIN_WINDOW"
xdotool key alt+x
xdotool key a
# Every old favorite, the one the killed save registered where its write got that far, the new
# one, and every line that is no favorite.
for registered in "" "C:${pics//\//\\}"; do
    {
        printf 'C:\\kept1\r\nC:\\kept2\r\n'
        [ -z "$registered" ] || printf '%s\r\n' "$registered"
        printf 'C:%s\r\n' "${two//\//\\}"
        tail -c +21 "$SMOKE_OUT/old-add.dat"
    } >"$SMOKE_OUT/expected-${registered:+with-pics-}add.dat"
done
saved_either() {
    cmp -s "$add_dat" "$SMOKE_OUT/expected-add.dat" || cmp -s "$add_dat" "$SMOKE_OUT/expected-with-pics-add.dat"
}
until_true 60 saved_either || fail "add.dat holds $(stat -c %s "$add_dat") bytes, from $(head -c 120 "$add_dat" | od -An -c | tr -s ' '); the copy: $(stat -c %s "$copy" 2>&1)"
cmp -s "$add_dat" "$SMOKE_OUT/expected-with-pics-add.dat" &&
    echo "the killed save's own favorite was in what it wrote, and is kept" ||
    echo "the killed save wrote nothing of its own favorite"
until_true 10 bash -c "[ ! -e '$copy' ]" || fail "the copy stayed after the save"
smoke_close_main_and_expect_exit_0
echo "favorites recovery smoke passed"
