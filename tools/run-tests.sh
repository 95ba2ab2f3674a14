#!/usr/bin/env bash
# Builds everything and runs the test suite; then the sanitizer builds when their script exists.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --build build
ctest --test-dir build --output-on-failure -j2 --timeout 900

if [ -x tests/run_sanitizer_suites.sh ] && [ "${BRONTAL_SKIP_SANITIZERS:-0}" != 1 ]; then
    tests/run_sanitizer_suites.sh
fi
