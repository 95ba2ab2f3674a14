#!/usr/bin/env bash
# Batch re-amping throughput: brontal-render --out-dir over a set of guitar takes with one job
# and with one job per core, in one run, printed as files per minute. Passes alternate between
# the two and the best of each counts, so a busy moment on a shared machine hurts both alike.
# The CPU seconds and the cores kept busy (CPU time over wall time) tell a machine that had
# no cores to spare (other work running) from a renderer that failed to use them.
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

TIMEFORMAT='%R %U %S'

# "wall user system" seconds of one batch with $1 jobs.
batch() {
    { time "$RENDER" --out-dir "$TMP/out" --jobs "$1" "$TMP"/in/*.flac 2>"$TMP/errors" \
        || { cat "$TMP/errors" >&2; echo "the batch failed" >&2; exit 1; }; } 2>&1
}

# Keeps the fastest of the "wall user system" lines read.
fastest() { awk 'NR == 1 || $1 < best { best = $1; line = $0 } END { print line }'; }

runs1=
runsN=
for ((pass = 1; pass <= PASSES; ++pass)); do
    runs1+="$(batch 1)"$'\n'
    runsN+="$(batch "$JOBS")"$'\n'
done
best1=$(printf '%s' "$runs1" | fastest)
bestN=$(printf '%s' "$runsN" | fastest)

echo "Batch re-amping: $FILES files (${SECONDS_OF_AUDIO:-?} s of guitar plus a 3 s tail each), best of $PASSES passes"
awk -v files="$FILES" -v jobs="$JOBS" -v one="$best1" -v many="$bestN" 'BEGIN {
    split(one, a, " "); split(many, b, " ")
    printf "%-6s %9s %10s %9s %9s %11s\n", "jobs", "seconds", "files/min", "speed-up", "CPU s", "cores busy"
    printf "%-6d %9.2f %10.1f %9.2f %9.2f %11.2f\n", 1, a[1], files * 60 / a[1], 1, a[2] + a[3], (a[2] + a[3]) / a[1]
    printf "%-6d %9.2f %10.1f %9.2f %9.2f %11.2f\n", jobs, b[1], files * 60 / b[1], a[1] / b[1], b[2] + b[3], (b[2] + b[3]) / b[1]
    printf "goal: %d jobs at least %.2f times the files per minute of one (0.8 x %d)\n", jobs, 0.8 * jobs, jobs
}'
