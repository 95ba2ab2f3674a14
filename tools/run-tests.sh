#!/usr/bin/env bash
# Builds everything and runs the test suite: the release build, then the same suite under
# AddressSanitizer + UndefinedBehaviorSanitizer and the concurrency tests under ThreadSanitizer
# (tests/run_sanitizer_suites.sh; each sanitizer build compiles JUCE once more).
# Then the Windows build (tools/build-windows.sh, cross-built into build-win/) and its checks
# under Wine (tests/windows/run_wine_checks.sh). Last the release files from those same two
# builds (tools/package.sh, into dist/; nothing is set up or built again), each installed and
# used as a user would (tests/packaging/run_package_checks.sh). Each build folder is built once;
# the set-up is the caller's (tools/setup.sh --tests, as .ci/run does).
# BRONTAL_SANITIZERS=0 leaves out the sanitizer suites, BRONTAL_WINDOWS=0 the Windows build and
# the release files, BRONTAL_PACKAGES=0 the release files alone: both of the first two give the
# release build and its tests only, for a quick loop.
set -euo pipefail
cd "$(dirname "$0")/.."

started=$SECONDS
cmake --build build
# A build set up for the app alone has no tests: that is an error here, not a pass.
ctest --test-dir build --output-on-failure -j2 --timeout 900 --no-tests=error
echo "release build and tests: $((SECONDS - started)) s"

if [ "${BRONTAL_SANITIZERS:-1}" != 0 ]; then
    tests/run_sanitizer_suites.sh
fi

if [ "${BRONTAL_WINDOWS:-1}" != 0 ]; then
    started=$SECONDS
    bash tools/build-windows.sh build-win
    echo "Windows build (dependencies and cross-build): $((SECONDS - started)) s"
    started=$SECONDS
    tests/windows/run_wine_checks.sh build-win build
    echo "Windows checks under Wine: $((SECONDS - started)) s"
fi

if [ "${BRONTAL_WINDOWS:-1}" != 0 ] && [ "${BRONTAL_PACKAGES:-1}" != 0 ]; then
    started=$SECONDS
    bash tools/build-portable.sh build-portable
    echo "portable Linux build (links over the release build's compiles): $((SECONDS - started)) s"
    started=$SECONDS
    bash tools/package.sh dist build build-win build-portable
    echo "release files: $((SECONDS - started)) s"
    started=$SECONDS
    tests/packaging/run_package_checks.sh dist build build-win build-portable
    echo "release files installed and checked: $((SECONDS - started)) s"
fi
