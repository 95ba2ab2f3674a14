#!/bin/sh
# Batch re-amping throughput: brontal-render --out-dir over a set of guitar takes with one job
# and with one job per core, in one run, printed as files per minute. Passes alternate between
# the two and the best of each counts, so a busy moment on a shared machine hurts both alike.
#
#   bench/batch_render_bench.sh [BUILD_DIR] [COPIES] [PASSES]     (default: build, 8, 3)
#
# The set is Debian's sonic-pi-samples guitar takes (44.1 kHz FLAC), each COPIES times.
set -eu

BUILD=$(cd "${1:-build}" && pwd)
COPIES=${2:-8}
PASSES=${3:-3}
RENDER="$BUILD/tools/brontal-render"
JOBS=$(nproc)

set -- /usr/share/sonic-pi/samples/guit_*.flac
[ -f "$1" ] || { echo "missing the guitar takes (apt-get install sonic-pi-samples)" >&2; exit 1; }

cmake --build "$BUILD" --target brontal-render >/dev/null

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
mkdir "$TMP/in" "$TMP/out"
copy=1
while [ "$copy" -le "$COPIES" ]; do
    for take in "$@"; do
        cp "$take" "$TMP/in/$(basename "$take" .flac)-$copy.flac"
    done
    copy=$((copy + 1))
done
FILES=$(ls "$TMP/in" | wc -l)
SECONDS_OF_AUDIO=$(soxi -D "$TMP"/in/*.flac 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }')

now() { date +%s.%N; }

# Seconds for one batch with $1 jobs.
batch() {
    start=$(now)
    "$RENDER" --out-dir "$TMP/out" --jobs "$1" "$TMP"/in/*.flac || { echo "the batch failed" >&2; exit 1; }
    end=$(now)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}

best1=
bestN=
pass=1
while [ "$pass" -le "$PASSES" ]; do
    t=$(batch 1);       best1=$(awk -v t="$t" -v b="${best1:-1e9}" 'BEGIN { print (t < b) ? t : b }')
    t=$(batch "$JOBS"); bestN=$(awk -v t="$t" -v b="${bestN:-1e9}" 'BEGIN { print (t < b) ? t : b }')
    pass=$((pass + 1))
done

echo "Batch re-amping: $FILES files (${SECONDS_OF_AUDIO:-?} s of guitar plus a 3 s tail each), best of $PASSES passes"
awk -v files="$FILES" -v jobs="$JOBS" -v t1="$best1" -v tn="$bestN" 'BEGIN {
    printf "%-6s %9s %10s %9s\n", "jobs", "seconds", "files/min", "speed-up"
    printf "%-6d %9.2f %10.1f %9.2f\n", 1, t1, files * 60 / t1, 1
    printf "%-6d %9.2f %10.1f %9.2f   (goal: at least %.2f = 0.8 x %d jobs)\n", jobs, tn, files * 60 / tn, t1 / tn, 0.8 * jobs, jobs
}'
