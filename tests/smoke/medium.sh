# Sourced after lib.sh by the scenarios of a medium whose daemon stops answering or goes away:
# a FUSE file system (tests/support/stalling_fs.py) that shows SOURCE at SHARE, and whose reads of
# files named stall* never answer once the file STALL exists.

[ -w /dev/fuse ] || { echo "skipped: no /dev/fuse"; exit 77; }
/usr/bin/python3 -c 'import fusepy' 2>/dev/null || { echo "skipped: no python3-fusepy"; exit 77; }

SOURCE=$(mktemp -d)
STALL="$SOURCE.stall"

# start_medium SHARE: mounts SOURCE there and sets MEDIUM_PID; the medium goes with the scenario.
start_medium() {
    SHARE=$1
    mkdir -p "$SHARE"
    /usr/bin/python3 "$SMOKE_DIR/../support/stalling_fs.py" "$SOURCE" "$SHARE" "$STALL" \
        >"$SMOKE_OUT/medium.log" 2>&1 &
    MEDIUM_PID=$!
    trap medium_cleanup EXIT
    until_true 10 mountpoint -q "$SHARE" || fail "the medium did not mount"
}

medium_cleanup() {
    rm -f "$STALL"
    # The program first, while the medium still answers its last requests.
    [ -n "$PROGRAM_PID" ] && kill "$PROGRAM_PID" 2>/dev/null || true
    umount -l "$SHARE" 2>/dev/null || fusermount3 -u -z "$SHARE" 2>/dev/null || true
    kill -9 "$MEDIUM_PID" 2>/dev/null || true
    wait "$MEDIUM_PID" 2>/dev/null || true
    smoke_cleanup
    rm -rf "$SOURCE"
}
