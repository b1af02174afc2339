#!/usr/bin/env bash
# Another copy stopped while it holds add.dat's lock (a process that took the lock on the folder,
# as the copies do, and keeps it): registering a folder waits for it with the favorites menu
# closed and the window answering; moved meanwhile, the window is drawn again where it went.
# Then a message says the file is in use, and the close says so again without a second wait.
# add.dat stays as it was.
source "$(dirname "$0")/lib.sh"
command -v flock >/dev/null || { echo "skipped: flock is not installed"; exit 77; }

mkdir -p "$FIXTURE/bin" "$FIXTURE/pics"
cp "$BINARY" "$FIXTURE/bin/orvindel"
add_dat="$FIXTURE/bin/add.dat"
printf 'C:\\kept\r\n' >"$add_dat"
cp "$add_dat" "$SMOKE_OUT/before-add.dat"

HOLDER_PID=
cleanup_holder() {
    [ -z "$HOLDER_PID" ] || kill "$HOLDER_PID" 2>/dev/null || true
    smoke_cleanup
}
trap cleanup_holder EXIT

lock_held() { ! flock -n "$FIXTURE/bin" true; }
# A window named as the main window that is not it: a message box, captioned with the title.
message_id() {
    xdotool search --onlyvisible --name '^Orvindel$' 2>/dev/null | grep -vx "$MAIN_WINDOW" | head -n 1 | grep .
}
# shot_matches_before SHOT X Y: whether the main window's inner area, at X Y in SHOT, is the
# picture it was before the registration.
shot_matches_before() {
    convert "$SMOKE_OUT/$1.png" -crop "${width}x${height}+$2+$3" +repage "$SMOKE_OUT/$1-window.png"
    [ "$(compare -metric AE "$SMOKE_OUT/before-window.png" "$SMOKE_OUT/$1-window.png" null: 2>&1)" = 0 ]
}
# Each call takes a new screenshot: for until_true.
window_drawn_at() { smoke_shot "$1" >/dev/null && shot_matches_before "$@"; }

smoke_start_display
smoke_start_program "$FIXTURE/pics" "$FIXTURE/bin/orvindel"
xdotool windowactivate --sync "$MAIN_WINDOW"
read -r left top width height <<<"$(window_rect "$MAIN_WINDOW")"
smoke_shot before
convert "$SMOKE_OUT/before.png" -crop "${width}x${height}+$left+$top" +repage "$SMOKE_OUT/before-window.png"

# The other copy: the lock taken, and the process stopped with it.
(
    exec 9<"$FIXTURE/bin"
    flock 9
    exec sleep 300
) &
HOLDER_PID=$!
until_true 10 lock_held || fail "the other copy did not take the lock"

# お気に入り(&X), then このフォルダのパスを登録(&A): the save waits for the lock.
xdotool key alt+x
xdotool key a
started=$(date +%s%N)
# The menu's popup goes, and the window is whole again where it stands.
until_true 10 window_drawn_at waiting "$left" "$top" || fail "the menu stayed over the window while the lock was waited for"
! message_id >/dev/null || fail "the message came before the wait"
# Moved during the wait, it is drawn where it went.
xdotool windowmove --sync "$MAIN_WINDOW" 300 400
read -r moved_left moved_top _ _ <<<"$(window_rect "$MAIN_WINDOW")"
[ "$moved_left $moved_top" != "$left $top" ] || fail "the window did not move"
until_true 10 window_drawn_at moved "$moved_left" "$moved_top" || fail "the window was not drawn again where it went during the wait"
message_id >/dev/null && fail "the lock's wait ended before the window was drawn again: no wait was seen"
echo "drawn again at its new place $(( ($(date +%s%N) - started) / 1000000 )) ms into the wait"

until_true 30 message_id || fail "no message said the file is in use"
echo "the registration's wait: $(( ($(date +%s%N) - started) / 1000000 )) ms"
smoke_shot in-use
xdotool windowactivate --sync "$(message_id)" >/dev/null 2>&1 || true
xdotool key Return
until_true 10 bash -c "! xdotool search --onlyvisible --name '^Orvindel$' | grep -vx $MAIN_WINDOW" ||
    fail "the message stayed"

# The close tries the lock once and says so.
closing=$(date +%s%N)
wmctrl -i -c "$MAIN_WINDOW"
until_true 30 message_id || fail "the close did not say the file is in use"
echo "the close's message after $(( ($(date +%s%N) - closing) / 1000000 )) ms"
smoke_shot close-in-use
xdotool windowactivate --sync "$(message_id)" >/dev/null 2>&1 || true
xdotool key Return
until_true 20 bash -c "! kill -0 $PROGRAM_PID 2>/dev/null" || fail "the program did not end"
code=0
wait "$PROGRAM_PID" || code=$?
PROGRAM_PID=
[ "$code" = 0 ] || fail "the program ended with exit code $code"
cmp "$add_dat" "$SMOKE_OUT/before-add.dat" || fail "add.dat changed under the other copy's lock"
echo "favorites lock smoke passed"
