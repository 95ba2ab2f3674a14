#!/usr/bin/env bash
# Builds everything and runs the test suite: the release build, then the same suite under
# AddressSanitizer + UndefinedBehaviorSanitizer and the concurrency tests under ThreadSanitizer
# (tests/run_sanitizer_suites.sh; each sanitizer build compiles JUCE once more).
# BRONTAL_SANITIZERS=0 runs the release build only, for a quick loop.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --build build
ctest --test-dir build --output-on-failure -j2 --timeout 900

if [ "${BRONTAL_SANITIZERS:-1}" != 0 ]; then
    tests/run_sanitizer_suites.sh
fi
