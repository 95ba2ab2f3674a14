#!/usr/bin/env bash
# Installs what building, running and testing need (Debian 12), then configures ./build.
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS

packages=(
    # build
    cmake ninja-build g++ pkg-config ccache libgtest-dev
    juce-modules-source libjack-jackd2-dev libasound2-dev libflac-dev libvorbis-dev
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxrender-dev
    libfreetype-dev libpng-dev libjpeg-dev zlib1g-dev
    # the convolver's FFTs (the framework falls back to its own FFT without it)
    libfftw3-dev
    # running headless and the app's end-to-end test; "Arial" is served by Liberation Sans
    xvfb xauth jackd2 jack-tools xdotool imagemagick sox fonts-liberation2 lilv-utils libxml2-utils python3
    # the installation test checks the desktop entry
    desktop-file-utils
    # sanitizer and fuzzing builds
    clang libclang-rt-14-dev
    # the Windows cross-build and its checks under Wine (tools/build-windows.sh adds the rest:
    # a deb-src entry and the static libraries built from Debian's sources)
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest
    dpkg-dev make autoconf automake libtool nasm icoutils wine wine64 python3-pefile
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
echo "set-up: $((SECONDS - started)) s"
