#!/usr/bin/env bash
# Installs what building and running the application needs (Debian 12), then configures ./build.
#
#   tools/setup.sh            the app, the plug-ins and the renderer
#   tools/setup.sh --tests    also everything the tests need: the test tools, the sanitizer
#                             builds, the Windows cross-build and Wine, the release packages
set -euo pipefail
cd "$(dirname "$0")/.."
started=$SECONDS

case "${1:-}" in
    "") tests=0 ;;
    --tests) tests=1 ;;
    *) echo "usage: tools/setup.sh [--tests]" >&2; exit 2 ;;
esac

packages=(
    # build
    cmake ninja-build g++ pkg-config ccache python3
    juce-modules-source libjack-jackd2-dev libasound2-dev libflac-dev libvorbis-dev
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxrender-dev
    libfreetype-dev libpng-dev libjpeg-dev zlib1g-dev
    # the convolver's FFTs (the framework falls back to its own FFT without it)
    libfftw3-dev
    # the editor's "Arial" is served by Liberation Sans
    fonts-liberation2
)
if ((tests)); then
    packages+=(
        libgtest-dev
        # running headless and the app's end-to-end test
        xvfb xauth jackd2 jack-tools xdotool imagemagick sox lilv-utils libxml2-utils jalv
        # the LV2 description's checks (sordi, sord_validate; lv2-dev holds the vocabulary
        # they and lv2info read class names from)
        sordi lv2-dev
        # the factory presets' loudness check renders a real guitar take (CC0)
        sonic-pi-samples
        # the installation test checks the desktop entry
        desktop-file-utils
        # sanitizer and fuzzing builds
        clang libclang-rt-14-dev
        # the Windows cross-build and its checks under Wine (tools/build-windows.sh adds the
        # rest: a deb-src entry and the static libraries built from Debian's sources)
        g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev googletest
        dpkg-dev make autoconf automake libtool nasm icoutils wine wine64 python3-pefile
        # the release packages and their install tests (mount: a minimal system may lack it)
        lintian nsis zip unzip mmdebstrap mount
    )
fi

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

# Without the tests the build holds the app, the plug-ins and the renderer only. The test set-up
# turns the tests and benchmarks on in the same build folder.
if ((tests)); then
    if [ ! -f build/build.ninja ] || grep -q '^BUILD_TESTING:BOOL=OFF' build/CMakeCache.txt; then
        cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON -DBRONTAL_BUILD_BENCH=ON
    fi
elif [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DBRONTAL_BUILD_BENCH=OFF
fi
echo "set-up: $((SECONDS - started)) s"
