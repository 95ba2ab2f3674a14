#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer + UndefinedBehaviorSanitizer, JUCE
# instrumented too) and runs each one for SECONDS. Any crash, hang, leak or out-of-memory input
# (a single allocation over the memory limit counts too) is kept under
# $BUILD/fuzz-work/<target>/ and makes the script fail.
#
#   tests/fuzz/run_fuzzers.sh SECONDS [TARGET...]
#
# TARGET is one of set_state, load_ir, render_args, render_state_file, settings_file,
# audio_input (default: all six).
# BRONTAL_FUZZ_BUILD picks the build folder (default build-fuzz); BRONTAL_FUZZ_JOBS runs that
# many targets at once (default 1). BRONTAL_FUZZ_KEEP_GOING=1 fuzzes in a child process that is
# restarted after each finding, so that a known fault does not end the run: every finding is
# still kept and counted (work under $BUILD/fuzz-work-keep-going/).
set -euo pipefail

seconds=${1:?usage: tests/fuzz/run_fuzzers.sh SECONDS [TARGET...]}
shift
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${BRONTAL_FUZZ_BUILD:-$root/build-fuzz}
jobs=${BRONTAL_FUZZ_JOBS:-1}
keep_going=${BRONTAL_FUZZ_KEEP_GOING:-}
[ "$keep_going" != 0 ] || keep_going=
work_root=$build/fuzz-work${keep_going:+-keep-going}
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(set_state load_ir render_args render_state_file settings_file audio_input)

declare -A dict=([set_state]=state.dict [render_state_file]=state.dict [load_ir]=load_ir.dict
                 [render_args]=render_args.dict [settings_file]=settings_file.dict [audio_input]=load_ir.dict)
# The XML targets take inputs long enough to nest tens of thousands of elements deep.
declare -A maxlen=([set_state]=262144 [render_state_file]=262144 [load_ir]=16384 [render_args]=512
                   [settings_file]=262144 [audio_input]=32768)
memory_mb=2048

cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBRONTAL_SANITIZE=address,undefined,fuzzer-no-link \
    -DBRONTAL_BUILD_PLUGINS=OFF -DBRONTAL_BUILD_BENCH=OFF > "$build.configure.log" 2>&1 \
    || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

# The framework's FLAC reader scales every sample with a left shift, negative ones too: defined
# from C++20 and an arithmetic shift on every compiler, but reported in C++17, on any FLAC file.
mkdir -p "$work_root"
printf 'shift-base:juce::FlacReader::useSamples\n' > "$work_root/ubsan.supp"
mode=()
[ -z "$keep_going" ] || mode=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)

run_one() {
    local t=$1 work="$work_root/$1"
    mkdir -p "$work/corpus" "$work/artifacts"
    rm -f "$work"/artifacts/*
    # A smaller quarantine than the sanitizer's 256 MB: the framework grows strings to their exact
    # size, and every freed size held back for the quarantine counts towards the RSS limit.
    ASAN_OPTIONS=halt_on_error=1:quarantine_size_mb=64:detect_leaks=1:allocator_may_return_null=0 \
    UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:suppressions="$work_root/ubsan.supp" \
        "$build/tests/fuzz/fuzz_$t" "$work/corpus" "$root/tests/fuzz/corpus/$t" \
        -dict="$root/tests/fuzz/corpus/${dict[$t]}" -max_len="${maxlen[$t]}" \
        -max_total_time="$seconds" -timeout=30 -rss_limit_mb=$memory_mb -malloc_limit_mb=$memory_mb -print_final_stats=1 "${mode[@]}" \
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
printf '%-18s %8s %10s %9s %7s %6s %6s %5s %7s %7s\n' target seconds executions exec/s crashes hangs leaks ooms cov ft
for t in "${targets[@]}"; do
    work="$work_root/$t"
    if [ -z "$keep_going" ]; then
        runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$work/log" | tail -1 | grep -o '[0-9]*$' || echo 0)
        speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$work/log" | tail -1 | grep -o '[0-9]*$' || echo 0)
        finished='Done [0-9]* runs'
    else
        # The parent's status lines ("#N: cov: ...") count the runs of all its children.
        runs=$(grep -o '^#[0-9]*:' "$work/log" | tail -1 | tr -dc '0-9' || true)
        speed=$(( ${runs:-0} / seconds ))
        finished='INFO: exiting:'
    fi
    count() { find "$work/artifacts" -name "$1-*" | wc -l; }
    crashes=$(( $(count crash) + $(count deadly-signal) ))
    hangs=$(count timeout); leaks=$(count leak); ooms=$(count oom)
    # The last status line libFuzzer printed carries the coverage reached: "cov: N ft: M".
    cov=$(grep -o 'cov: [0-9]*' "$work/log" | tail -1 | grep -o '[0-9]*$' || true)
    ft=$(grep -o 'ft: [0-9]*' "$work/log" | tail -1 | grep -o '[0-9]*$' || true)
    printf '%-18s %8s %10s %9s %7s %6s %6s %5s %7s %7s\n' "$t" "$seconds" "${runs:-0}" "${speed:-0}" \
        "$crashes" "$hangs" "$leaks" "$ooms" "${cov:-?}" "${ft:-?}"
    if [ $((crashes + hangs + leaks + ooms)) -gt 0 ] || ! grep -q "$finished" "$work/log"; then
        echo "  $t: see $work/log and $work/artifacts/" >&2
        status=1
    fi
done
echo "wall time: $(( $(date +%s) - started )) s"
exit $status
