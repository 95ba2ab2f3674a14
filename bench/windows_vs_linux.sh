#!/bin/sh
# The processor table (brontal-bench) of the Linux build and of the Windows build under Wine,
# on the same take, in alternate runs of one session, side by side: each side's best real-time
# factor over the runs, its steady worst block, and Windows over Linux.
#
#   bench/windows_vs_linux.sh [LINUX [WINDOWS [RUNS [brontal-bench options...]]]]
#
# LINUX and WINDOWS are build folders (default build and build-win, the latter configured with
# -DBRONTAL_BUILD_BENCH=ON) or the two programs themselves. Needs sonic-pi-samples and wine.
set -eu

bench_in() { if [ -d "$1" ]; then echo "$1/bench/brontal-bench$2"; else echo "$1"; fi; }
LINUX=$(bench_in "${1:-build}" "")
WINDOWS=$(bench_in "${2:-build-win}" .exe)
RUNS=${3:-2}
[ $# -gt 3 ] && shift 3 || set --
GUITAR=/usr/share/sonic-pi/samples/guit_e_fifths.flac

for f in "$LINUX" "$WINDOWS" "$GUITAR"; do [ -f "$f" ] || { echo "missing $f" >&2; exit 1; }; done
command -v wine >/dev/null || { echo "missing wine" >&2; exit 1; }

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
export WINEPREFIX=${WINEPREFIX:-$(dirname "$(dirname "$(readlink -f "$WINDOWS")")")/wine} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
run=1
while [ "$run" -le "$RUNS" ]; do
    "$LINUX" --input "$GUITAR" --latency 0 "$@" >"$TMP/linux.$run"
    wine "$WINDOWS" --input "Z:$GUITAR" --latency 0 "$@" 2>/dev/null | tr -d '\r' >"$TMP/windows.$run"
    run=$((run + 1))
done
echo "load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
grep -h '^Kernels:' "$TMP/linux.1" "$TMP/windows.1" 2>/dev/null | sed 's/^/  /' || true

# Rows: config rate block RT worst steady ...; keep each side's best RT and its steady worst.
awk '
    FNR == 1 { side = FILENAME ~ /windows/ ? "w" : "l" }
    $2 ~ /^[0-9]+$/ && $3 ~ /^[0-9]+$/ && $4 ~ /x$/ {
        key = $1 " " $2 " " $3; rt = $4 + 0; steady = $6
        if (!(key in seen)) { seen[key] = 1; order[++n] = key }
        if (rt > best[side, key]) { best[side, key] = rt; st[side, key] = steady }
    }
    END {
        printf "%-11s %6s %6s | %9s %8s | %9s %8s | %6s\n", "config", "rate", "block", "Linux RT", "steady", "Wine RT", "steady", "W / L"
        low = 1e9
        for (i = 1; i <= n; ++i) {
            k = order[i]; split(k, f, " ")
            r = best["l", k] > 0 ? best["w", k] / best["l", k] : 0
            if (r < low) low = r
            printf "%-11s %6s %6s | %8.1fx %8s | %8.1fx %8s | %6.2f\n", f[1], f[2], f[3], best["l", k], st["l", k], best["w", k], st["w", k], r
        }
        printf "lowest Windows / Linux: %.2f\n", low
    }' "$TMP"/linux.* "$TMP"/windows.*
