# Sourced by lib.sh and wayland.sh: the one way a scenario waits, and how it reads a screenshot.

# until_true DEADLINE_SECONDS COMMAND...: runs COMMAND until it succeeds or the deadline passes.
until_true() {
    local deadline=$(($(date +%s) + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# pixel SHOT X Y: the colour of one pixel of a screenshot, as "R,G,B".
pixel() {
    convert "$SMOKE_OUT/$1.png" -format '%[fx:int(255*p{'"$2,$3"'}.r)],%[fx:int(255*p{'"$2,$3"'}.g)],%[fx:int(255*p{'"$2,$3"'}.b)]' info:
}

expect_pixel() {
    local got
    got=$(pixel "$1" "$2" "$3")
    [ "$got" = "$4" ] || fail "pixel ($2, $3) of $1 is $got, expected $4"
}
