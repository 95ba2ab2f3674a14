#!/usr/bin/env bash
# Builds everything and runs the test suite. BRONTAL_SANITIZERS=1 also runs the ASan+UBSan and
# TSan builds (tests/run_sanitizer_suites.sh); they compile JUCE twice more, so CI leaves them
# out until their cold wall time has been measured against its budget.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake --build build
ctest --test-dir build --output-on-failure -j2 --timeout 900

if [ "${BRONTAL_SANITIZERS:-0}" = 1 ]; then
    tests/run_sanitizer_suites.sh
fi
