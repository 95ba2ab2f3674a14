#!/usr/bin/env bash
# The Windows renderer under Wine against the Linux renderer: the same input, state and
# settings must give the same output, bit for bit where no math library call is involved on
# the way, else within -80 dB of the output's peak. The Windows side reads a FLAC copy of the
# input, so its codec is tried too.
# usage: render_matches_linux.sh LINUX_BRONTAL_RENDER WINDOWS_BRONTAL_RENDER_EXE
# Uses $WINEPREFIX.
set -euo pipefail
linux_render=$(realpath "$1") windows_render=$(realpath "$2")
compare=$(dirname "$(realpath "$0")")/compare_renders.py
: "${WINEPREFIX:?set WINEPREFIX to a scratch folder}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# A plucked low E string, and a decaying noise burst as a cabinet response (sox -R: the same
# every run), read by both renderers.
sox -R -n -r 44100 -c 1 -b 24 dry.wav synth 2.5 pluck E2 fade 0 2.5 0.5 gain -3
sox dry.wav dry.flac
sox -R -n -r 44100 -c 1 -b 24 response.wav synth 0.25 brownnoise fade 0 0.25 0.24 gain -6

# name | expected match ("identical", or the largest difference in dB of the output's peak) |
# renderer arguments. The boost and distortion pedals call the math library's tanhf on every
# sample (glibc's and MinGW's differ by an ulp here and there; sinf, powf and expf are glibc's on
# both sides); FFTW picks its code by the processor.
cases=(
    "default|identical|"
    "clean|identical|--set clean=1"
    "every pedal|-80|--set pedCompOn=1 --set pedBoostOn=1 --set pedDistOn=1 --set pedChorusOn=1 --set pedDelayOn=1 --set pedReverbOn=1"
    "cabinet 3|identical|--set cabinet=3"
    "equaliser|identical|--set eqBand0=6 --set eqBand3=-9 --set eqBand6=4.5 --set eqBand9=-3"
    "custom response|-80|--ir response.wav"
)

passed=0 failed=0
for entry in "${cases[@]}"; do
    IFS='|' read -r name expectation args <<<"$entry"
    # shellcheck disable=SC2086
    "$linux_render" dry.wav linux.wav $args >linux.log 2>&1 || { echo "FAIL $name: Linux renderer: $(tail -1 linux.log)"; failed=$((failed + 1)); continue; }
    # shellcheck disable=SC2086
    wine "$windows_render" dry.flac windows.wav $args >windows.log 2>&1 || { echo "FAIL $name: Windows renderer: $(tail -1 windows.log)"; failed=$((failed + 1)); continue; }
    if [ "$expectation" = identical ]; then limit=-200 mode=identical; else limit=$expectation mode=""; fi
    if result=$("$compare" linux.wav windows.wav "$limit" $mode); then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
    fi
    echo "$name: $result"
    rm -f linux.wav windows.wav
done

# A bad argument is refused with a one-line error and a non-zero status, as on Linux.
if wine "$windows_render" dry.flac out.wav --set drive=99 >bad.log 2>&1; then
    echo "FAIL out-of-range value: the Windows renderer accepted it"; failed=$((failed + 1))
elif [ -e out.wav ]; then
    echo "FAIL out-of-range value: an output file was left behind"; failed=$((failed + 1))
else
    echo "out-of-range value: refused ($(tr -d '\r' <bad.log | head -1))"; passed=$((passed + 1))
fi

echo "renders: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
