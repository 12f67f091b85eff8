# Sourced by the scripts that need an X screen without a monitor (screenshots.sh, bench.sh):
#
#   source scripts/virtualscreen.sh
#   start_virtual_screen      # exports DISPLAY for it
#   ...
#   stop_virtual_screen       # ends it, and DISPLAY is what it was before (call it from an EXIT trap too)
#
# The screen takes the first display number that no other X server holds and writes it out once
# it accepts connections, so two runs at once, or a run right after another, never meet.

virtual_screen_pid=""
virtual_screen_display_before=""

start_virtual_screen() {
    local numbers
    virtual_screen_display_before="${DISPLAY-}"
    numbers=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numbers" >/dev/null 2>&1 &
    virtual_screen_pid=$!
    for _ in $(seq 100); do
        [[ -s "$numbers" ]] && break
        sleep 0.1
    done
    if [[ ! -s "$numbers" ]]; then
        rm -f "$numbers"
        echo "the virtual screen did not start" >&2
        return 1
    fi
    DISPLAY=":$(head -n 1 "$numbers")"
    export DISPLAY
    rm -f "$numbers"
    xwininfo -root >/dev/null 2>&1 || { echo "the virtual screen did not start" >&2; return 1; }
}

stop_virtual_screen() {
    if [[ -n "$virtual_screen_pid" ]]; then
        kill "$virtual_screen_pid" 2>/dev/null || true
        wait "$virtual_screen_pid" 2>/dev/null || true
        virtual_screen_pid=""
        if [[ -n "$virtual_screen_display_before" ]]; then
            export DISPLAY="$virtual_screen_display_before"
        else
            unset DISPLAY
        fi
    fi
}
