#!/usr/bin/env bash
# The application on ASIO under Wine, through the test driver (asio_driver/) registered in a
# scratch prefix. Started with a settings file that selects the driver, the app plays: what it
# writes to the driver's outputs matches brontal-render of the same input, after the input's
# silent lead-in (the app joins the driver within it). Then the driver asks for a reset, a new
# buffer size and follows a new clock rate mid-stream: each time the app plays again, matching
# the renderer at the new size and rate. A driver whose init or createBuffers fails leaves the
# app running on another device, with the saved setup as it was.
# usage: asio_under_wine.sh BRONTAL_EXE BRONTAL_RENDER_EXE TEST_ASIO_DLL SETTINGS_PROBE [cases...]
# BRONTAL_EXE may be a Windows path in $WINEPREFIX (an installed app); without $WINEPREFIX a
# scratch prefix is made. Cases: first-start, play, changes, failures (the default: all), and
# plays (one of play's, for the packages' checks).
# $ASIO_CHECK_SCREENSHOTS: a folder for screenshots of the notices a failing driver brings.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
case $1 in
    [A-Za-z]:\\*) app=$1 ;;
    *) app=$(realpath "$1") ;;
esac
render=$(realpath "$2") driver=$(realpath "$3") probe=$(realpath "$4")
shift 4
cases=("${@:-first-start play changes failures}")
recording=$here/asio_recording.py
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

work=$(mktemp -d)
display=:$((100 + ($$ + 200) % 400))
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wineserver -k 2>/dev/null || true
    [ -n "${ASIO_CHECK_KEEP:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/app.log" ] && tail -20 "$work/app.log" >&2; [ -f "$work/rec.log" ] && cat "$work/rec.log" >&2; exit 1; }
wait_for() { # seconds, command...
    local t=$1; shift
    for _ in $(seq $((t * 5))); do "$@" >/dev/null 2>&1 && return 0; sleep 0.2; done
    return 1
}

export WINEPREFIX=${WINEPREFIX:-$work/prefix}
export HOME=$work/home
mkdir -p "$HOME"
echo 'pcm.!default { type null }' >"$HOME/.asoundrc" # WASAPI's fallback device
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
Xvfb "$display" -screen 0 1600x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 & pids+=($!)
export DISPLAY=$display
wait_for 10 xdpyinfo -display "$display" || true

wine regsvr32 /s "$driver" >"$work/regsvr32.log" 2>&1 || fail "regsvr32 could not register $driver"
wine reg query 'HKLM\SOFTWARE\ASIO\Brontal Test ASIO' >/dev/null 2>&1 || fail "no HKLM\\SOFTWARE\\ASIO\\Brontal Test ASIO after regsvr32"
appdata=$(wine cmd /c echo '%APPDATA%' 2>/dev/null | tr -d '\r')
[ -n "$appdata" ] || fail "Wine reports no %APPDATA%"
settings=$(winepath -u "$appdata\\Brontal" 2>/dev/null)/Brontal.settings
mkdir -p "$(dirname "$settings")"

# A guitar after a second of silence, at each rate the checks play at.
for rate in 48000 96000; do
    sox /usr/share/sonic-pi/samples/guit_e_fifths.flac -r $rate -c 1 -e floating-point -b 32 "$work/in$rate.wav" trim 0 2 pad 1 0
done
lead=1 # seconds
windows_path() { winepath -w "$1" 2>/dev/null | tr -d '\r'; }
export BRONTAL_TEST_ASIO_INPUT_48000=$(windows_path "$work/in48000.wav")
export BRONTAL_TEST_ASIO_INPUT_96000=$(windows_path "$work/in96000.wav")
export BRONTAL_TEST_ASIO_RECORD=$(windows_path "$work")\\rec
export BRONTAL_TEST_ASIO_CONTROL=$(windows_path "$work")\\control

# Every pedal on but the reverb, which the app's first preparation switches off on purpose. The
# chorus does not sweep: its sweep starts when the app joins the driver, which the recording
# does not show, and a render would have to start at that very block.
pedals=(pedCompOn pedBoostOn pedDistOn pedChorusOn pedDelayOn)
pedal_settings=("${pedals[@]/%/=1}" pedChorusDepth=0)

settings_for() { # rate buffer pedals(yes/no)
    cat >"$settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="ASIO" audioOutputDeviceName="Brontal Test ASIO" audioInputDeviceName="Brontal Test ASIO"
                 audioDeviceRate="$1" audioDeviceBufferSize="$2" audioDeviceInChans="1" audioDeviceOutChans="11"/>
  </VALUE>
  <VALUE name="shouldMuteInput" val="0"/>
</PROPERTIES>
XML
    if [ "$3" = yes ]; then
        for p in "${pedal_settings[@]}"; do "$probe" set "$settings" "${p%=*}" "${p#*=}" || fail "settings_probe could not set $p"; done
    fi
}

find_window() { # name: the first visible window of that name (searched again when a window
    # goes away during the search, which makes xdotool fail)
    local id
    for _ in $(seq 150); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1) && [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    return 1
}

start_app() {
    rm -f "$work"/rec*
    wine "$app" >"$work/app.log" 2>&1 &
    app_pid=$!
    wait_for 90 xdotool search --onlyvisible --name "^Brontal$" || fail "no Brontal window"
}

close_app() { # the close button at the right end of the title bar: the settings are saved
    local win
    win=$(find_window "^Brontal$") || fail "no Brontal window to close"
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool mousemove $((X + WIDTH - 12)) $((Y + 12)) click 1
    wait_for 30 bash -c "! kill -0 $app_pid" || fail "the app did not quit after its close button"
    wineserver -w 2>/dev/null || true
}

# The newest start the driver logged, when it is at this rate and size: its number.
segment_at() { # rate buffer
    awk -v r="$1" -v b="$2" '{ sub(/\r$/, "") } $1 == "start" { n = $2; ok = ($3 == r && $4 == b) } END { if (ok) print n; else exit 1 }' "$work/rec.log" 2>/dev/null
}
frames_in() { "$recording" frames "$work/rec-$1.wav" 2>/dev/null || echo 0; }
has_frames() { [ "$(frames_in "$1")" -ge "$2" ]; }

# Waits for a start at this rate and size and for a whole input's worth of its recording, then
# compares that recording after the lead-in with the renderer's output of the same input.
plays_like_render() { # name rate buffer [renderer options...]
    local name=$1 rate=$2 buffer=$3 segment; shift 3
    local length
    length=$("$recording" frames "$work/in$rate.wav")
    wait_for 60 segment_at "$rate" "$buffer" || fail "$name: the driver never started at $rate Hz / $buffer"
    segment=$(segment_at "$rate" "$buffer")
    wait_for 90 has_frames "$segment" "$length" || fail "$name: recording $segment has $(frames_in "$segment") of $length frames"
    # Compared from the end of the lead-in, or later where the processor carries some state
    # across a reopening (half a second, in $settle tenths).
    local from=$((lead * rate + ${settle:-0} * rate / 10))
    wine "$render" "$work/in$rate.wav" "$work/render.wav" --block "$buffer" --keep-latency --no-tail "$@" >"$work/render.log" 2>&1 \
        || fail "$name: brontal-render: $(tail -1 "$work/render.log")"
    "$recording" trim "$work/render.wav" "$work/render-after.wav" $from
    "$recording" trim "$work/rec-$segment.wav" "$work/rec-after.wav" $from
    [ -n "${ASIO_CHECK_KEEP:-}" ] && cp "$work/render.wav" "$work/render-$segment.wav"
    local result
    result=$("$recording" compare "$work/render-after.wav" "$work/rec-after.wav" 0 "${limit:--100}") || fail "$name: $result"
    echo "$name: recording $segment at $rate Hz / $buffer against brontal-render: $result"
}

# Nothing saved yet: the interface's driver comes first, with its own rate and size.
check_first_start() {
    rm -f "$settings"
    start_app
    wait_for 60 segment_at 48000 256 || fail "the first start did not open the ASIO driver"
    close_app
    grep -q 'deviceType="ASIO"' "$settings" && grep -q 'audioOutputDeviceName="Brontal Test ASIO"' "$settings" \
        || fail "the first start saved another device: $(saved_setup)"
    echo "first start: the app opened \"Brontal Test ASIO\" (ASIO) at 48000 Hz / 256 and saved it"
}

check_play() {
    for setup in "48000 64" "96000 256"; do
        read -r rate buffer <<<"$setup"
        settings_for "$rate" "$buffer" no
        start_app
        plays_like_render "default settings" "$rate" "$buffer"
        close_app
        grep -q 'deviceType="ASIO"' "$settings" && grep -q 'audioOutputDeviceName="Brontal Test ASIO"' "$settings" \
            || fail "the saved setup does not name the ASIO driver"
        settings_for "$rate" "$buffer" yes
        start_app
        plays_like_render "every pedal but the reverb (chorus depth 0)" "$rate" "$buffer" $(printf -- '--set %s ' "${pedal_settings[@]}")
        close_app
    done
}

# For the packages' checks: the driver found and played through at 48 kHz / 64.
check_plays() {
    settings_for 48000 64 no
    start_app
    plays_like_render "default settings" 48000 64
    close_app
}

# Each request from the driver while it plays: the app opens it again, at what it now offers.
check_changes() {
    settings_for 48000 64 no
    start_app
    plays_like_render "before the changes" 48000 64
    # Opened again, the processor keeps a little of its first preparation (-75 to -85 dB
    # measured after a new size or rate): the same within -60 dB, half a second after the lead-in.
    local settle=5 limit=-60
    echo reset >"$work/control"
    wait_for 30 bash -c "[ \$(grep -c '^start' '$work/rec.log') -gt $(grep -c '^start' "$work/rec.log") ]" || fail "no new start after the reset request"
    plays_like_render "after a reset request" 48000 64
    echo "buffer 128" >"$work/control"
    plays_like_render "after a buffer-size change to 128" 48000 128
    # A processor still prepared for the old rate would be far off.
    echo "rate 96000" >"$work/control"
    plays_like_render "after the clock went to 96 kHz" 96000 128
    "$recording" retag "$work/in96000.wav" "$work/as48000.wav" 48000
    wine "$render" "$work/as48000.wav" "$work/stale.wav" --block 128 --keep-latency --no-tail >"$work/render.log" 2>&1 \
        || fail "brontal-render: $(tail -1 "$work/render.log")"
    "$recording" retag "$work/stale.wav" "$work/stale96.wav" 96000
    "$recording" trim "$work/stale96.wav" "$work/stale-after.wav" $((lead * 96000 + 96000 / 2))
    local stale
    if stale=$("$recording" compare "$work/stale-after.wav" "$work/rec-after.wav" 0 -20); then
        fail "the recording after the rate change is as close to a processor prepared at 48 kHz: $stale"
    fi
    echo "  a processor left at 48 kHz would differ by ${stale#FAIL }"
    kill -0 "$app_pid" || fail "the app is gone"
    close_app
}

dismiss_notice() { # Return on the notice's OK button
    local notice
    notice=$(find_window '^Audio device not opened$') || fail "no notice to dismiss"
    xdotool windowactivate --sync "$notice" 2>/dev/null || xdotool windowfocus --sync "$notice" 2>/dev/null || true
    xdotool key --window "$notice" Return
    wait_for 30 bash -c "! xdotool search --onlyvisible --name '^Audio device not opened$'" || fail "the notice did not close"
}

saved_setup() { # the audio setup's attributes, however the file is laid out
    python3 -c 'import sys, xml.etree.ElementTree as E; d = E.parse(sys.argv[1]).find(".//DEVICESETUP"); print(sorted(d.attrib.items()) if d is not None else "none")' "$settings"
}

# A driver that fails: the app runs on its first other device, and keeps the saved setup.
check_failures() {
    for call in init createBuffers; do
        settings_for 48000 64 no
        local before
        before=$(saved_setup)
        BRONTAL_TEST_ASIO_FAIL=$call start_app
        wait_for 30 grep -q "^$call failed" "$work/rec.log" || fail "$call: the driver was not asked"
        wait_for 60 xdotool search --onlyvisible --name '^Audio device not opened$' || fail "$call: the user was not told"
        kill -0 "$app_pid" || fail "$call: the app is gone"
        # The notice names the device, the framework's reason and the device playing instead.
        if [ -n "${ASIO_CHECK_SCREENSHOTS:-}" ]; then
            mkdir -p "$ASIO_CHECK_SCREENSHOTS"
            import -window root "$ASIO_CHECK_SCREENSHOTS/asio-$call-fails.png"
        fi
        dismiss_notice
        grep -q '^start' "$work/rec.log" && fail "$call: the driver was started"
        close_app
        [ "$(saved_setup)" = "$before" ] || fail "$call: the saved setup changed: $(saved_setup)"
        echo "a driver whose $call fails: the user is told, the app runs on, the saved setup is kept"
    done
}

for c in ${cases[*]}; do
    case $c in
        first-start) check_first_start ;;
        play) check_play ;;
        plays) check_plays ;;
        changes) check_changes ;;
        failures) check_failures ;;
        *) fail "unknown case $c" ;;
    esac
done
echo "PASS"
