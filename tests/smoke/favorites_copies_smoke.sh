#!/usr/bin/env bash
# No favorite is lost. Two copies of the program open at once on one add.dat: each registration
# is saved at once and keeps what the other copy saved, whichever copy closes last. A copy killed
# (SIGKILL) right after a registration, and right after a deletion, leaves add.dat holding the
# change. Last, where the machine lets root loop-mount an image under /media: a stick pulled while
# its folder is shown is told of in a message box, and the program goes on and saves.
source "$(dirname "$0")/lib.sh"

mkdir -p "$FIXTURE/bin" "$FIXTURE/one" "$FIXTURE/two" "$FIXTURE/three"
cp "$BINARY" "$FIXTURE/bin/orvindel"
add_dat="$FIXTURE/bin/add.dat"
# C: is the host's root: /tmp/x/one is C:\tmp\x\one.
program_path() { local host; host=$(realpath "$1"); printf 'C:%s' "${host//\//\\}"; }
one=$(program_path "$FIXTURE/one")
two=$(program_path "$FIXTURE/two")
three=$(program_path "$FIXTURE/three")
printf 'C:\\kept1\r\nC:\\kept2\r\n' >"$add_dat"

COPIES=()
cleanup_copies() {
    for pid in "${COPIES[@]}"; do kill "$pid" 2>/dev/null || true; done
    [ -z "${MOUNTED:-}" ] || umount -l "$MOUNTED" 2>/dev/null || true
    [ -z "${MOUNTED:-}" ] || rmdir "$MOUNTED" 2>/dev/null || true
    smoke_cleanup
}
trap cleanup_copies EXIT

main_windows() { { xdotool search --onlyvisible --name '^Orvindel$' 2>/dev/null || true; } | sort; }
# A main window that was not there before ($1: the windows before).
new_window() { comm -13 <(echo "$1") <(main_windows) | head -n 1 | grep .; }

# start_copy FOLDER: a copy of the program started in FOLDER; sets COPY_PID and COPY_WINDOW.
start_copy() {
    local before
    before=$(main_windows)
    (cd "$1" && exec "$FIXTURE/bin/orvindel") >>"$SMOKE_OUT/program.log" 2>&1 &
    COPY_PID=$!
    COPIES+=("$COPY_PID")
    until_true 20 new_window "$before" || fail "the copy in $1 showed no window"
    COPY_WINDOW=$(new_window "$before")
}

activate() {
    until_true 10 xdotool windowactivate --sync "$1" || xdotool windowfocus --sync "$1"
    until_true 10 window_active "$1" || fail "window $1 did not become active"
}

# close_copy WINDOW PID: closes the window and expects the copy to end with exit code 0.
close_copy() {
    wmctrl -i -c "$1"
    until_true 20 bash -c "! kill -0 $2 2>/dev/null" || fail "copy $2 did not end"
    local code=0
    wait "$2" || code=$?
    [ "$code" = 0 ] || fail "copy $2 ended with exit code $code"
}

# お気に入り(&X), then このフォルダのパスを登録(&A).
register() { activate "$1"; xdotool key alt+x; xdotool key a; }

# The About box of that window shown: every key before it has been handled.
about_shown() { xdotool search --onlyvisible --name 'のバージョン情報$' | grep -q .; }
handled() {
    activate "$1"
    xdotool key alt+h
    xdotool key a
    until_true 10 about_shown || fail "the About box did not open, so the keys were not handled"
}

# expect_add_dat FORMAT: add.dat holds exactly what printf makes of FORMAT.
expect_add_dat() {
    printf "$1" >"$SMOKE_OUT/expected-add.dat"
    cmp -s "$add_dat" "$SMOKE_OUT/expected-add.dat" ||
        fail "add.dat holds $(od -An -c "$add_dat" | tr -s ' '), expected $(od -An -c "$SMOKE_OUT/expected-add.dat" | tr -s ' ')"
}
esc() { printf '%s' "${1//\\/\\\\}"; }

smoke_start_display

# Two copies open at once.
start_copy "$FIXTURE/one"
first_window=$COPY_WINDOW first_pid=$COPY_PID
start_copy "$FIXTURE/two"
second_window=$COPY_WINDOW second_pid=$COPY_PID
register "$second_window"
handled "$second_window"
xdotool key Escape
expect_add_dat "C:\\\\kept1\r\nC:\\\\kept2\r\n$(esc "$two")\r\n"
close_copy "$second_window" "$second_pid"
expect_add_dat "C:\\\\kept1\r\nC:\\\\kept2\r\n$(esc "$two")\r\n"
register "$first_window"
handled "$first_window"
xdotool key Escape
smoke_shot two-copies
expect_add_dat "C:\\\\kept1\r\nC:\\\\kept2\r\n$(esc "$two")\r\n$(esc "$one")\r\n"
close_copy "$first_window" "$first_pid"
expect_add_dat "C:\\\\kept1\r\nC:\\\\kept2\r\n$(esc "$two")\r\n$(esc "$one")\r\n"
echo "two copies: add.dat holds both registrations"

# Killed right after a registration.
start_copy "$FIXTURE/three"
register "$COPY_WINDOW"
handled "$COPY_WINDOW"
kill -KILL "$COPY_PID"
wait "$COPY_PID" 2>/dev/null || true
expect_add_dat "C:\\\\kept1\r\nC:\\\\kept2\r\n$(esc "$two")\r\n$(esc "$one")\r\n$(esc "$three")\r\n"

# Killed right after a deletion: すべてチェック(&A), then OK(&O).
dialog_id() { xdotool search --onlyvisible --name '^フォルダのアドレスを削除$' | head -n 1 | grep .; }
dialog_hidden() { ! dialog_id; }
start_copy "$FIXTURE/three"
activate "$COPY_WINDOW"
xdotool key alt+x
xdotool key d
until_true 10 dialog_id || fail "the delete dialog did not open"
activate "$(dialog_id)"
xdotool key alt+a
xdotool key alt+o
until_true 10 dialog_hidden || fail "OK did not close the dialog"
handled "$COPY_WINDOW"
kill -KILL "$COPY_PID"
wait "$COPY_PID" 2>/dev/null || true
[ -f "$add_dat" ] && [ ! -s "$add_dat" ] || fail "add.dat holds $(od -An -c "$add_dat" 2>&1) after the deletion"
echo "killed copies: add.dat holds each change"

# A stick pulled while its folder is shown.
image="$FIXTURE/stick.img"
MOUNTED=
if [ "$(id -u)" = 0 ] && command -v mkfs.ext4 >/dev/null && truncate -s 8M "$image" &&
    mkfs.ext4 -q -F "$image" >/dev/null 2>&1 && mkdir -p /media &&
    MOUNTED=$(mktemp -d /media/orvindel-smoke-XXXXXX) && mount -o loop "$image" "$MOUNTED" 2>/dev/null; then
    mkdir -p "$MOUNTED/pics/more"
    convert -size 20x20 xc:'#0000ff' "BMP3:$MOUNTED/pics/a.bmp"
    start_copy "$MOUNTED/pics"
    register "$COPY_WINDOW"
    handled "$COPY_WINDOW"
    xdotool key Escape
    umount -l "$MOUNTED"
    # The drive list reads the volumes again as it opens: the stick leaves the table.
    MAIN_WINDOW=$COPY_WINDOW
    activate "$COPY_WINDOW"
    click_in_main 60 10
    xdotool key Escape
    # Pick a folder in the folder list and enter it with Enter.
    click_in_main 40 30
    xdotool key Return
    message_id() { comm -13 <(echo "$COPY_WINDOW") <(main_windows) | head -n 1 | grep .; }
    message_gone() { ! message_id; }
    until_true 10 message_id || fail "no message told of the pulled stick"
    smoke_shot pulled-stick
    activate "$(message_id)"
    xdotool key Return
    until_true 10 message_gone || fail "the message stayed"
    kill -0 "$COPY_PID" || fail "the program ended"
    close_copy "$COPY_WINDOW" "$COPY_PID"
    grep -aqF ':\pics' "$add_dat" ||
        fail "the favorite registered on the stick was not saved: $(od -An -c "$add_dat")"
    rmdir "$MOUNTED"
    MOUNTED=
    echo "pulled stick: told, and the program went on"
else
    echo "pulled stick with a real volume: skipped, this machine does not let the test loop-mount an image under /media"
    [ -z "$MOUNTED" ] || rmdir "$MOUNTED" 2>/dev/null || true
    MOUNTED=
fi
echo "favorites copies smoke passed"
