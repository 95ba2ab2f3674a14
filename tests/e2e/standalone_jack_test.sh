#!/usr/bin/env bash
# End to end: the real application under Xvfb on a dummy JACK server. A tone sent into its
# first input alone (a guitar) must come out of both outputs at the same level on a first
# start (input not muted, one guitar heard on both sides), closing the window must store the
# state and the window's size, and the next start must restore them.
# usage: standalone_jack_test.sh APP PROBE
set -euo pipefail
app=$1 probe=$2

source "$(dirname "$0")/../support/headless_jack.sh"
settings=$HOME/.config/Brontal.settings

fail() { echo "FAIL: $*" >&2; exit 1; }

headless_jack_start brontal_e2e 256

start_app() {
    start_standalone "$app"
    wait_for 20 xdotool search --onlyvisible --name "^Brontal$" || fail "no Brontal window"
}

close_app() {
    # Press the close button drawn at the right end of the window's title bar.
    local win geometry x y w
    win=$(xdotool search --onlyvisible --name "^Brontal$" | head -n1)
    eval "$(xdotool getwindowgeometry --shell "$win")"
    # A click that lands while a loaded machine is still mapping or laying out the window is
    # lost: press once more if the first did nothing.
    for _ in 1 2; do
        xdotool mousemove $((X + WIDTH - 12)) $((Y + 12)) click 1
        for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || return 0; sleep 0.1; done
    done
    fail "the app did not quit after its close button"
}

window_geometry() {
    local win
    win=$(xdotool search --onlyvisible --name "^Brontal$" | head -n1)
    xdotool getwindowgeometry --shell "$win"
}

# First start: no settings file yet; the window is centred on the 1600x900 screen (to within
# the few pixels its content grows by after the wrapper centres it).
start_app
eval "$(window_geometry)"
echo "first window: ${WIDTH}x${HEIGHT} at ($X, $Y)"
frame_w=$((WIDTH - 1280)) frame_h=$((HEIGHT - 480)) # title bar and borders around the 1280x480 editor
[ $(( (X - (1600 - WIDTH) / 2) ** 2 )) -le 400 ] && [ $(( (Y - (900 - HEIGHT) / 2) ** 2 )) -le 400 ] \
    || fail "window not centred on a first start"
# The tone plays into in_1 before the recording starts and lasts beyond its end, however late
# either program gets going on a busy machine: a silent take means the app let nothing through.
sox -n -r 48000 -c 1 "$work/tone.wav" synth 30 sine 220 vol 0.25
JACK_PLAY_CONNECT_TO="Brontal:in_%d" jack-play "$work/tone.wav" >/dev/null 2>&1 & play=$!
keep_pid $play
wait_for 20 sh -c 'jack_lsp -c Brontal:in_1 | grep -q "^ *jack-play"' || fail "the player did not reach in_1"
# The recorder's callback queues the samples for a thread of ordinary priority that writes the
# file. On a busy machine that thread can stall for longer than the default queue lasts (a
# fraction of a second); the full queue then takes part of a sample and every later value is
# junk that differs between the sides. So the queue holds the whole take (-B, in frames), and a
# recording that still lost samples fails as the recorder's, not the app's (jack_rec exits 0
# on overruns).
jack_rec -f "$work/out.wav" -d 3 -B 262144 Brontal:out_1 Brontal:out_2 >"$work/rec.log" 2>&1 || true
kill "$play" 2>/dev/null || true
! grep -q overrun "$work/rec.log" || fail "the recorder lost samples: $(tr '\n' ' ' < "$work/rec.log")"
channel_rms() { sox "$work/out.wav" -n remix "$1" stat 2>&1 | awk '/RMS +amplitude/ {print $3}'; }
left=$(channel_rms 1) right=$(channel_rms 2)
echo "output RMS on first start, tone into in_1 only: left $left, right $right"
awk -v r="$left" 'BEGIN { exit !(r > 0.001) }' || fail "no sound came out (RMS $left): input muted or not connected"
awk -v l="$left" -v r="$right" 'BEGIN { d = 20 * log(r / l) / log(10); exit !(d < 0.5 && d > -0.5) }' \
    || fail "one guitar is not heard alike on both sides (left $left, right $right)"

close_app
[ -f "$settings" ] || fail "no settings file written"
drive=$("$probe" read "$settings" drive) || fail "closing the window wrote no filterState"
echo "stored drive after first close: $drive"
[ "$drive" = 10 ] || fail "unexpected stored drive $drive"
grep -q 'shouldMuteInput" val="0"' "$settings" || fail "input saved as muted"

grep -q 'name="windowX"' "$settings" || fail "window position not saved"
grep -q 'name="windowWidth" val="1280"' "$settings" && grep -q 'name="windowHeight" val="480"' "$settings" \
    || fail "window size not saved"

# A changed state must survive the next start and be written back on close; a saved window
# larger than the display, off every display, comes back filling the screen and no more.
"$probe" set "$settings" drive 3.5
sed -i -e 's/name="windowX" val="[-0-9]*"/name="windowX" val="5000"/' \
       -e 's/name="windowY" val="[-0-9]*"/name="windowY" val="4000"/' \
       -e 's/name="windowWidth" val="[-0-9]*"/name="windowWidth" val="3000"/' \
       -e 's/name="windowHeight" val="[-0-9]*"/name="windowHeight" val="1500"/' "$settings"
start_app
# The window is mapped first and then placed within the display; give the placing time.
wait_for 10 sh -c "xdotool getwindowgeometry \$(xdotool search --onlyvisible --name '^Brontal$' | head -n1) | grep -q 1600x900" || true
eval "$(window_geometry)"
echo "restored window: ${WIDTH}x${HEIGHT} at ($X, $Y)"
[ $((X + WIDTH)) -le 1600 ] && [ $((Y + HEIGHT)) -le 900 ] && [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] \
    || fail "saved position not clamped onto the display"
[ "$WIDTH" = 1600 ] && [ "$HEIGHT" = 900 ] || fail "saved size not restored within the display"

# The user's last size is what the next start gets.
xdotool windowsize "$(xdotool search --onlyvisible --name "^Brontal$" | head -n1)" 1100 500
wait_for 5 sh -c "xdotool getwindowgeometry $(xdotool search --onlyvisible --name '^Brontal$' | head -n1) | grep -q 1100x500"
close_app
drive=$("$probe" read "$settings" drive)
echo "stored drive after second run: $drive"
[ "$drive" = 3.5 ] || fail "state not restored at start (drive $drive)"
grep -q "name=\"windowWidth\" val=\"$((1100 - frame_w))\"" "$settings" \
    && grep -q "name=\"windowHeight\" val=\"$((500 - frame_h))\"" "$settings" \
    || fail "resized window not saved ($(grep -o 'name="window[WH][a-z]*" val="[0-9]*"' "$settings" | tr '\n' ' '))"
echo "PASS"
