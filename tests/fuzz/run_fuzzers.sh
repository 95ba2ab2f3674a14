#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer + UndefinedBehaviorSanitizer, JUCE
# instrumented too) and runs each one for SECONDS. Any crash, hang, leak or out-of-memory input
# is kept under $BUILD/fuzz-work/<target>/ and makes the script fail.
#
#   tests/fuzz/run_fuzzers.sh SECONDS [TARGET...]
#
# TARGET is one of set_state, load_ir, render_args, render_state_file (default: all four).
# BRONTAL_FUZZ_BUILD picks the build folder (default build-fuzz); BRONTAL_FUZZ_JOBS runs that
# many targets at once (default 1).
set -euo pipefail

seconds=${1:?usage: tests/fuzz/run_fuzzers.sh SECONDS [TARGET...]}
shift
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BRONTAL_FUZZ_BUILD:-$root/build-fuzz}
jobs=${BRONTAL_FUZZ_JOBS:-1}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(set_state load_ir render_args render_state_file)

declare -A dict=([set_state]=state.dict [render_state_file]=state.dict [load_ir]=load_ir.dict [render_args]=render_args.dict)
declare -A maxlen=([set_state]=8192 [render_state_file]=8192 [load_ir]=16384 [render_args]=512)

cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBRONTAL_SANITIZE=address,undefined,fuzzer-no-link \
    -DBRONTAL_BUILD_PLUGINS=OFF -DBRONTAL_BUILD_BENCH=OFF > "$build.configure.log" 2>&1 \
    || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

run_one() {
    local t=$1 work="$build/fuzz-work/$1"
    mkdir -p "$work/corpus" "$work/artifacts"
    rm -f "$work"/artifacts/*
    ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:allocator_may_return_null=0 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$build/tests/fuzz/fuzz_$t" "$work/corpus" "$root/tests/fuzz/corpus/$t" \
        -dict="$root/tests/fuzz/corpus/${dict[$t]}" -max_len="${maxlen[$t]}" \
        -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$work/artifacts/" > "$work/log" 2>&1 || true
}

started=$(date +%s)
running=0
for t in "${targets[@]}"; do
    run_one "$t" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then wait -n || true; running=$((running - 1)); fi
done
wait

status=0
printf '%-18s %8s %10s %9s %7s %6s %6s %5s\n' target seconds executions exec/s crashes hangs leaks ooms
for t in "${targets[@]}"; do
    work="$build/fuzz-work/$t"
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log" | tail -1 | grep -o '[0-9]*$' || echo 0)
    speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$work/log" | tail -1 | grep -o '[0-9]*$' || echo 0)
    count() { find "$work/artifacts" -name "$1-*" | wc -l; }
    crashes=$(( $(count crash) + $(count deadly-signal) ))
    hangs=$(count timeout); leaks=$(count leak); ooms=$(count oom)
    printf '%-18s %8s %10s %9s %7s %6s %6s %5s\n' "$t" "$seconds" "${runs:-0}" "${speed:-0}" "$crashes" "$hangs" "$leaks" "$ooms"
    if [ $((crashes + hangs + leaks + ooms)) -gt 0 ] || ! grep -q 'Done [0-9]* runs' "$work/log"; then
        echo "  $t: see $work/log and $work/artifacts/" >&2
        status=1
    fi
done
echo "wall time: $(( $(date +%s) - started )) s"
exit $status
