# Sourced by lib.sh and wayland.sh: the one way a scenario waits.

# until_true DEADLINE_SECONDS COMMAND...: runs COMMAND until it succeeds or the deadline passes.
until_true() {
    local deadline=$(($(date +%s) + $1))
    shift
    until "$@" >/dev/null 2>&1; do
        [ "$(date +%s)" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}
