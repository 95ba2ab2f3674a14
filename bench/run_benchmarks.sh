#!/bin/sh
# The benchmark tables in one run: the processor on its own (every configuration, rate and
# block size), then our LV2 build against guitarix's stereo amplifier in a small LV2 host,
# then batch re-amping with one job and with one per core (bench/batch_render_bench.sh).
#
#   bench/run_benchmarks.sh [BUILD_DIR]        (default: build)
#
# Needs Debian's sonic-pi-samples (the guitar takes), sox, guitarix-lv2 and liblilv-dev.
set -eu

BUILD=$(cd "${1:-build}" && pwd) # lilv needs an absolute LV2_PATH
HERE=$(cd "$(dirname "$0")" && pwd)
GUITAR=/usr/share/sonic-pi/samples/guit_e_fifths.flac
OURS=https://brontal.invalid/plugins/brontal
PEER='http://guitarix.sourceforge.net/plugins/gx_amp_stereo#GUITARIX_ST'

for need in sox lv2ls; do
    command -v "$need" >/dev/null || { echo "missing $need (apt-get install sox lilv-utils)" >&2; exit 1; }
done
[ -f "$GUITAR" ] || { echo "missing $GUITAR (apt-get install sonic-pi-samples)" >&2; exit 1; }
pkg-config --exists lilv-0 || { echo "missing lilv (apt-get install liblilv-dev)" >&2; exit 1; }

# A build configured before liblilv-dev was installed has no LV2 host to build: configure it
# again, which finds lilv now.
if ! cmake --build "$BUILD" --target help | grep -q 'brontal-lv2-bench'; then
    cmake "$BUILD" >/dev/null
fi

cmake --build "$BUILD" --target brontal-bench brontal-lv2-bench Brontal_LV2

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

echo "== The processor alone"
"$BUILD/bench/brontal-bench" --input "$GUITAR" --tmp "$TMP"

echo
echo "== Side by side in an LV2 host"
sox "$GUITAR" -r 48000 -c 2 -e floating-point -b 32 -t raw "$TMP/guitar48.f32"
LV2_PATH="$BUILD/app/Brontal_artefacts/Release/LV2:/usr/lib/lv2" \
    "$BUILD/bench/brontal-lv2-bench" --input "$TMP/guitar48.f32" --rate 48000 --block 128 --seconds 30 \
    "$OURS" "$PEER" 2>/dev/null | grep -v -e '^mlock' -e '^munlock' -e '^using block size'

echo
echo "== Batch re-amping"
"$HERE/batch_render_bench.sh" "$BUILD"
