#!/usr/bin/env bash
# A real-time run: the standalone app, editor open under Xvfb, on a dummy JACK server at
# 48 kHz / 64 frames, with every effect on and a guitar take looping into its input for the
# given number of minutes. Prints the xruns the server reported, the app's CPU use and its
# resident memory.
#
#   bench/realtime_run.sh [MINUTES] [BUILD_DIR] [BASELINE_MINUTES]     (defaults: 2, build, 0)
#
# With BASELINE_MINUTES, the same server first runs that long with the player feeding JACK's
# own pass-through client (jack_thru) in the app's place: the same graph doing no work, so its
# xruns are the machine's, to set against the app's.
# Needs xvfb, jackd2, jack-tools, sox and sonic-pi-samples from Debian.
set -euo pipefail

minutes=${1:-2}
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${2:-build}" && pwd)
baseline_minutes=${3:-0}
app=$build/app/Brontal_artefacts/Release/Standalone/Brontal
render=$build/tools/brontal-render
guitar=/usr/share/sonic-pi/samples/guit_e_fifths.flac

for tool in Xvfb jackd jack-play jack_thru jack_lsp jack_cpu_load sox soxi stdbuf python3; do
    command -v "$tool" > /dev/null || { echo "missing $tool (apt-get install xvfb jackd2 jack-tools sox)" >&2; exit 1; }
done
[ -f "$guitar" ] || { echo "missing $guitar (apt-get install sonic-pi-samples)" >&2; exit 1; }
cmake --build "$build" --target Brontal_Standalone brontal-render > /dev/null

source "$root/tests/support/headless_jack.sh"
mkdir -p "$HOME/.config"

# Every pedal on at full settings, the reverb, the EQ moved off flat; the app reads this
# state from its settings file and starts with the input unmuted (no "shouldMuteInput" key).
sets=()
for id in pedCompOn pedBoostOn pedDistOn pedChorusOn pedDelayOn pedReverbOn; do sets+=(--set "$id=1"); done
for id in pedCompAmount pedCompSustain pedBoostDrive pedBoostTone pedDistDrive pedDistTone pedDistLevel \
          pedChorusRate pedChorusDepth pedChorusMix pedDelayTime pedDelayFeedback pedDelayMix \
          reverbMix reverbSize reverbDamping; do sets+=(--set "$id=10"); done
gains=(3 -2 4.5 -6 2 1.5 -3 5 -1 2.5)
for band in $(seq 0 9); do sets+=(--set "eqBand$band=${gains[$band]}"); done
"$render" --save-state "$work/state.bin" "${sets[@]}"
filter_state=$(python3 "$root/tests/reliability/juce_base64.py" encode "$work/state.bin")
printf '<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n  <VALUE name="filterState" val="%s"/>\n</PROPERTIES>\n' \
    "$filter_state" > "$HOME/.config/Brontal.settings"

sox "$guitar" -r 48000 -c 2 "$work/guitar.wav"
take_seconds=$(soxi -D "$work/guitar.wav")
repeats=$(python3 -c "import math; print(math.ceil($minutes * 60 / $take_seconds) + 1)")

headless_jack_start brontal_rt 64

files=()
for _ in $(seq "$repeats"); do files+=("$work/guitar.wav"); done
# The dummy driver logs "Process XRun" when a cycle ends late; the engine names late clients.
xruns() { grep -c "Process XRun" "$work/jackd.log" || true; }
late_clients() { grep -c "was not finished" "$work/jackd.log" || true; }

stop() { # pid: TERM, then KILL if it lingers (the player sometimes sits out a TERM)
    kill "$1" 2> /dev/null || true
    for _ in $(seq 20); do kill -0 "$1" 2> /dev/null || break; sleep 0.1; done
    kill -9 "$1" 2> /dev/null || true
    wait "$1" 2> /dev/null || true
}

if [ "$baseline_minutes" != 0 ]; then
    jack_thru > "$work/thru.log" 2>&1 & thru=$!
    wait_for 10 sh -c 'jack_lsp | grep -q "^jack_thru:input_1"' || { echo "jack_thru opened no ports" >&2; exit 1; }
    before=$(xruns)
    JACK_PLAY_CONNECT_TO="jack_thru:input_%d" jack-play "${files[@]}" > /dev/null 2>&1 & player=$!
    sleep $((baseline_minutes * 60))
    stop $player
    stop $thru
    echo "baseline, player into a pass-through client for $baseline_minutes min: $(( $(xruns) - before )) xruns"
fi

start_standalone "$app"
sleep 2 # let the editor open and the state settle

stdbuf -oL jack_cpu_load > "$work/dsp_load.log" 2>&1 & keep_pid $!
JACK_PLAY_CONNECT_TO="Brontal:in_%d" jack-play "${files[@]}" > "$work/play.log" 2>&1 & keep_pid $!

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }
start_ticks=$(cpu_ticks)
start_time=$(date +%s.%N)
start_xruns=$(xruns)
start_late=$(late_clients)
echo "Running for $minutes min: 48000 Hz, 64 frames, every pedal + reverb + EQ, editor open..."
sleep $((minutes * 60))
end_ticks=$(cpu_ticks)
end_time=$(date +%s.%N)
end_xruns=$(xruns)
end_late=$(late_clients)

kill -0 "$app_pid" 2> /dev/null || { echo "the app died during the run" >&2; tail -5 "$work/app.log" >&2; exit 1; }
connected=$(jack_lsp -c | grep -A2 "^Brontal:in_1" | grep -c "jack-play" || true)

python3 - "$start_ticks" "$end_ticks" "$start_time" "$end_time" "$ticks_per_second" << 'PY'
import sys
t0, t1, s0, s1, hz = (float(v) for v in sys.argv[1:])
print("app CPU: %.1f%% of one core (%.1f s of CPU over %.1f s)" % (100 * (t1 - t0) / hz / (s1 - s0), (t1 - t0) / hz, s1 - s0))
PY
grep -E "^VmRSS|^VmHWM" "/proc/$app_pid/status" | sed 's/^VmRSS:/app resident memory now:/; s/^VmHWM:/app resident memory peak:/'
# The process callback must run at the server's real-time priority, or any busy thread delays it.
rt_threads=$(ps -L -o cls=,comm= -p "$app_pid" | awk '$1 == "FF" || $1 == "RR" { print $2 }' | paste -sd, -)
echo "app threads at real-time priority: ${rt_threads:-none}"
echo "xruns reported by the server during the run: $((end_xruns - start_xruns)) (late clients named: $((end_late - start_late)); since the server started: $end_xruns)"
awk '/DSP load/ { v = $NF + 0; s += v; n++; if (v > m) m = v }
     END { if (n) printf "server DSP load: mean %.1f%%, peak %.1f%% (%d readings)\n", s / n, m, n }' "$work/dsp_load.log"
echo "player connected to the input: $([ "$connected" -gt 0 ] && echo yes || echo no)"
