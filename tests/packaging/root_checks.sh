# Sourced (bash) by the tests that install a release file into a clean Debian 12 root and use it
# there. The caller sets root (the root's folder), scratch (a folder of its own), log, saved_log
# and window_screenshot (a file to keep the window's picture in, or empty), and defines fail.
#   step NAME FUNCTION     runs FUNCTION in a subshell that stops at its first failing command,
#                          prints its time; on failure keeps the log and fails with its last line
#   in_root COMMAND...     COMMAND in the root, without a terminal's questions
#   check COMMAND...       COMMAND, saying which one failed
#   make_root              the root made (or copied from a template) and its mounts
#   render                 brontal-render, as the root's PATH finds it, renders a plucked note
#   open_window            brontal opened on a private Xvfb, its window found, its text seen

# Runs one step in a subshell that stops at its first failing command, its output in the log; on
# failure the log is kept and its last line is the one line of error.
step() {
    local name=$1 started=$EPOCHREALTIME status
    shift
    set +e
    (set -e; "$@") >"$log" 2>&1
    status=$?
    set -e
    if ((status)); then
        cp "$log" "$saved_log"
        fail "$name: $(grep -v '^[[:space:]]*$' "$log" | tail -n 1) (log: $saved_log)"
    fi
    awk -v a="$started" -v b="$EPOCHREALTIME" -v n="$name" 'BEGIN { printf "%s: %.1f s\n", n, b - a }'
}
in_root() { clean_root_run "$root" DEBIAN_FRONTEND=noninteractive "$@"; }
check() { "$@" || { echo "check failed: $*"; return 1; }; }

# A copy of $BRONTAL_CLEAN_ROOT_TEMPLATE (a clean root with its apt lists read, made once for
# several tests by run_package_checks.sh) when there is one, else made here.
make_root() {
    if [ -n "${BRONTAL_CLEAN_ROOT_TEMPLATE:-}" ] && [ -d "$BRONTAL_CLEAN_ROOT_TEMPLATE/etc/apt" ]; then
        clean_root_remove "$root"
        cp -a "$BRONTAL_CLEAN_ROOT_TEMPLATE" "$root"
        clean_root_mount "$root" proc dev dev/pts dev/shm
    else
        clean_root_make "$root"
        clean_root_mount "$root" proc dev dev/pts dev/shm
        in_root apt-get update -q
    fi
}

# Runs in the step's subshell: the EXIT trap stops the app and the X server with it.
open_window() {
    local display_fd=$scratch/display window="" i
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_fd" 2>"$scratch/xvfb.log" &
    xvfb_pid=$! app_pid=""
    trap 'kill $app_pid $xvfb_pid 2>/dev/null; wait' EXIT
    for ((i = 0; i < 50; i++)); do [ -s "$display_fd" ] && break; sleep 0.1; done
    display=:$(cat "$display_fd")
    [ "$display" != : ] || { echo "Xvfb did not start"; return 1; }
    in_root DISPLAY="$display" brontal >"$scratch/app.log" 2>&1 &
    app_pid=$!
    for ((i = 0; i < 300; i++)); do
        kill -0 "$app_pid" 2>/dev/null || { cat "$scratch/app.log"; echo "brontal exited before its window showed"; return 1; }
        window=$(DISPLAY=$display xdotool search --onlyvisible --name '^Brontal$' 2>/dev/null | head -n 1) || true
        [ -z "$window" ] || break
        sleep 0.1
    done
    [ -n "$window" ] || { echo "no Brontal window within 30 s"; return 1; }
    sleep 2 # the editor paints its pictures after the window maps
    kill -0 "$app_pid" 2>/dev/null || { cat "$scratch/app.log"; echo "brontal exited after showing its window"; return 1; }
    import -display "$display" -window root "$scratch/window.png"
    [ -z "${window_screenshot:-}" ] || cp "$scratch/window.png" "$window_screenshot"
    # The whole screen shows the window's pictures; the middle of its title bar shows text only
    # when a font was found, and is flat without one.
    local X Y WIDTH HEIGHT SCREEN WINDOW spread title
    eval "$(DISPLAY=$display xdotool getwindowgeometry --shell "$window")"
    spread=$(convert "$scratch/window.png" -colorspace Gray -format '%[fx:standard_deviation]' info:)
    title=$(convert "$scratch/window.png" -crop "160x20+$((X + WIDTH / 2 - 80))+$((Y + 4))" \
        -colorspace Gray -format '%[fx:standard_deviation]' info:)
    echo "window ${WIDTH}x$HEIGHT at $X,$Y on $display; grey level spread: screen $spread, title $title"
    check awk -v s="$spread" 'BEGIN { exit !(s > 0.05) }'
    awk -v t="$title" 'BEGIN { exit !(t > 0.05) }' || { echo "no title text in the window: no font found"; return 1; }
}


render() {
    sox -n -r 48000 -b 16 -c 1 "$root/tmp/dry.wav" synth 1 pluck A2
    in_root brontal-render /tmp/dry.wav /tmp/amped.wav --set drive=6 --set cabinet=3
    check test -s "$root/tmp/amped.wav"
    local stats rms length
    stats=$(sox "$root/tmp/amped.wav" -n stat 2>&1)
    rms=$(awk '/^RMS +amplitude/ { print $3 }' <<<"$stats")
    length=$(awk '/^Length/ { print $3 }' <<<"$stats")
    echo "output: $length s, RMS amplitude $rms"
    # One second of input and the 3 s reverb tail.
    check awk -v r="$rms" -v l="$length" 'BEGIN { exit !(r > 0.001 && l > 3.99 && l < 4.01) }'
}
