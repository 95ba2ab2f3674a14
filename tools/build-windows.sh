#!/usr/bin/env bash
# Cross-builds Brontal for 64-bit Windows on Debian 12: Brontal.exe (standalone), Brontal.vst3,
# brontal-render.exe and the test executables that run under Wine.
#
# Usage: tools/build-windows.sh [BUILD_DIR]      (default build-win; extra CMake options in
#                                                 $BRONTAL_WINDOWS_CMAKE_ARGS, e.g.
#                                                 "-DBRONTAL_ASIO=OFF")
#
# Installs the Debian packages it needs, builds the static codecs and FFTW once into
# ~/.cache/brontal-windows-deps (tools/build-windows-deps.sh), then configures and builds with
# cmake/mingw-w64-x86_64.cmake. Wine runs in the scratch prefix BUILD_DIR/wine.
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
build=$(realpath -m "${1:-build-win}")

packages=(
    cmake ninja-build pkg-config ccache juce-modules-source googletest
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev
    # the static dependencies: Debian's source packages, unpacked and built here. Their patches
    # leave some Makefile.am newer than Makefile.in, so make runs automake and autoconf again.
    dpkg-dev make autoconf automake libtool nasm
    # the icon, Wine (JUCE's LV2 helper, the tests), the resource check
    icoutils wine wine64 python3-pefile
)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# apt-get source needs a deb-src entry; take the archives the machine's apt already uses.
if ! apt-get indextargets --format '$(TARGET_OF)' 2>/dev/null | grep -qx deb-src; then
    entries=""
    while read -r site suite; do
        entries+="Types: deb-src
URIs: $site
Suites: $suite
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

"
    done < <(apt-get indextargets --format '$(SITE) $(CODENAME)' 'Component: main' 'Identifier: Packages' | sort -u)
    printf '%s' "$entries" | $sudo tee /etc/apt/sources.list.d/brontal-deb-src.sources >/dev/null
    missing+=(dpkg-dev) # forces the update below
fi
if ((${#missing[@]})); then
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

started=$SECONDS
deps=$(bash tools/build-windows-deps.sh | tail -1)
echo "build-windows: dependencies ready in $((SECONDS - started)) s ($deps)"

export WINEPREFIX=$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$build/host-tools"
# JUCE's VST3 post-build step marks the bundle's desktop.ini with the Windows attrib command.
printf '#!/bin/sh\n# Stands in for the Windows attrib command: file attributes mean nothing here.\nexit 0\n' >"$build/host-tools/attrib"
chmod +x "$build/host-tools/attrib"
export PATH=$build/host-tools:$PATH

if [ ! -f "$build/build.ninja" ]; then
    # shellcheck disable=SC2086
    cmake -S "$source" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_TOOLCHAIN_FILE="$source/cmake/mingw-w64-x86_64.cmake" \
        -DBRONTAL_WINDOWS_DEPS="$deps" -DBRONTAL_BUILD_BENCH=OFF \
        ${BRONTAL_WINDOWS_CMAKE_ARGS:-}
else
    # The extra arguments act on an existing build too (-DBRONTAL_BUILD_BENCH=ON, the ASIO SDK).
    # shellcheck disable=SC2086
    cmake "$build" -DBRONTAL_WINDOWS_DEPS="$deps" ${BRONTAL_WINDOWS_CMAKE_ARGS:-} >/dev/null
fi
started=$SECONDS
cmake --build "$build" -j"${BRONTAL_JOBS:-2}" --target \
    Brontal_Standalone Brontal_VST3 brontal-render brontal_presets brontal_engine_tests brontal_host_tests brontal_plugin_tests brontal_math_probe \
    $(grep -q "^BRONTAL_ASIO:BOOL=ON" "$build/CMakeCache.txt" && echo brontal_test_asio)
echo "build-windows: cross-build took $((SECONDS - started)) s"
echo "build-windows: $build/app/Brontal_artefacts/Release/Standalone/Brontal.exe"
