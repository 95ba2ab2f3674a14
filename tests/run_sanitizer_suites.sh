#!/usr/bin/env bash
# Configures, builds and runs the sanitizer suites; fails on any test failure or report.
#   1. AddressSanitizer + UndefinedBehaviorSanitizer (clang): the whole ctest suite. This is
#      the same build as tests/fuzz/run_fuzzers.sh uses (coverage instrumentation included),
#      so JUCE is compiled once for both, and the fuzz targets are built and kept compiling.
#   2. ThreadSanitizer (gcc): the concurrency tests (message-thread writers against a running
#      audio thread, editor open and close included, the convolver's loader thread) and the
#      renderer's parallel batches.
# Plug-in wrappers and benchmarks are left out; each build compiles JUCE once.
#
#   tests/run_sanitizer_suites.sh [asan|tsan]...      (default: both)
#
# BRONTAL_ASAN_BUILD / BRONTAL_TSAN_BUILD pick the build folders (default build-fuzz, build-tsan).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
suites=("$@")
[ ${#suites[@]} -gt 0 ] || suites=(asan tsan)
jobs=$(nproc)

configure_and_build() {
    local dir=$1 cc=$2 cxx=$3 sanitize=$4; shift 4
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" \
        -DBRONTAL_SANITIZE="$sanitize" -DBRONTAL_BUILD_PLUGINS=OFF -DBRONTAL_BUILD_BENCH=OFF > "$dir.configure.log" 2>&1 \
        || { cat "$dir.configure.log"; return 1; }
    cmake --build "$dir" "$@"
}

# Test discovery runs the test programs at build time, so the options apply to the builds too.
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1

status=0
for suite in "${suites[@]}"; do
    started=$(date +%s)
    case $suite in
        asan)
            dir=${BRONTAL_ASAN_BUILD:-$root/build-fuzz}
            configure_and_build "$dir" clang clang++ address,undefined,fuzzer-no-link
            ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" || status=1
            ;;
        tsan)
            dir=${BRONTAL_TSAN_BUILD:-$root/build-tsan}
            configure_and_build "$dir" gcc g++ thread --target brontal_reliability_tests brontal_editor_tests \
                brontal_engine_tests brontal_render_tests
            ctest --test-dir "$dir" --output-on-failure --no-tests=error -j "$jobs" \
                -R '^(Concurrency\.|RealTimeSafety\.CustomImpulseResponse|EditorLifecycle\..*Audio|ConvolverRealTime\.|RenderTool\.Batch)' || status=1
            ;;
        *) echo "unknown suite '$suite' (asan or tsan)" >&2; exit 2 ;;
    esac
    echo "$suite: $(( $(date +%s) - started )) s"
done
exit $status
