#!/usr/bin/env bash
# The build the portable Linux archive ships (tools/package-tarball.sh): the release build's
# compiles (ccache shares them with build/), linked with the static libraries of
# tools/build-portable-deps.sh and the C++ runtime. Of the tests, only the VST3 host is built
# (linked the same way, it runs where the archive must: tests/packaging/tarball_root_test.sh);
# the code is the release build's, tested there.
#
#   tools/build-portable.sh [BUILD_DIR]    default build-portable
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build-portable}
deps=$(tools/build-portable-deps.sh | tail -n1)
if [ ! -f "$dir/CMakeCache.txt" ] || ! grep -qx "BRONTAL_PORTABLE_DEPS:PATH=$deps" "$dir/CMakeCache.txt"; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DBRONTAL_BUILD_BENCH=OFF \
        -DBRONTAL_PORTABLE_DEPS="$deps" >/dev/null
fi
cmake --build "$dir" --target Brontal_Standalone Brontal_VST3 Brontal_LV2 brontal-render brontal_docs brontal_presets brontal_plugin_tests
