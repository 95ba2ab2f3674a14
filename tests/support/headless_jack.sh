# The standalone app run headless: a private HOME and work folder, a virtual display and a
# dummy JACK server at 48 kHz, all stopped and removed when the sourcing script exits.
# Sourced by the end-to-end test and the real-time benchmark (bash, set -euo pipefail).
#
#   source tests/support/headless_jack.sh
#   headless_jack_start NAME PERIOD   # server NAME_<pid>, PERIOD frames a cycle; exports DISPLAY
#                                     # and JACK_DEFAULT_SERVER; the server's log is $work/jackd.log
#   start_standalone APP              # sets app_pid; returns once the app's JACK ports exist
#   keep_pid PID                      # one more process to stop on exit
#   wait_for SECONDS COMMAND...       # true once COMMAND succeeds, polled every 0.1 s
#
# $work is made at once (removed on exit) and HOME is $work/home.

work=$(mktemp -d)
export HOME=$work/home
mkdir -p "$HOME"
harness_pids=()

harness_cleanup() {
    for p in "${harness_pids[@]}"; do kill "$p" 2> /dev/null || true; done
    sleep 0.5
    for p in "${harness_pids[@]}"; do kill -9 "$p" 2> /dev/null || true; done
    rm -rf "$work"
}
trap harness_cleanup EXIT

harness_error() { echo "$*" >&2; exit 1; }

keep_pid() { harness_pids+=("$1"); }

wait_for() { # seconds, command...
    local t=$1; shift
    for _ in $(seq $((t * 10))); do "$@" > /dev/null 2>&1 && return 0; sleep 0.1; done
    return 1
}

headless_jack_start() { # name, period
    export JACK_DEFAULT_SERVER=$1_$$

    # The server picks a free display itself and names it once it accepts clients.
    Xvfb -displayfd 3 -screen 0 1600x900x24 -nolisten tcp 3> "$work/display" > "$work/xvfb.log" 2>&1 &
    keep_pid $!
    jackd -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p "$2" > "$work/jackd.log" 2>&1 &
    keep_pid $!

    wait_for 10 grep -q '^[0-9]' "$work/display" || harness_error "Xvfb did not start"
    export DISPLAY=:$(head -n1 "$work/display")
    wait_for 10 jack_lsp || harness_error "jackd did not start"
}

start_standalone() { # app; its output goes to $work/app.log
    "$1" > "$work/app.log" 2>&1 &
    app_pid=$!
    keep_pid "$app_pid"
    wait_for 30 sh -c 'jack_lsp | grep -q "^Brontal:in_1" && jack_lsp | grep -q "^Brontal:out_1"' \
        || { cat "$work/app.log" >&2; harness_error "the app opened no JACK ports"; }
}
