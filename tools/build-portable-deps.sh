#!/usr/bin/env bash
# Builds, from Debian's own source packages (Debian's patches applied), static and
# position-independent copies of the libraries the portable Linux archive links into its
# programs: FLAC, Ogg, Vorbis, FFTW (float), FreeType, libpng and libjpeg. Debian's own static
# archives of FreeType, libpng and libjpeg are not position-independent, so a plug-in (a shared
# object) or a PIE program cannot take them. Other distributions name these libraries' sonames
# differently or lack them; glibc, zlib, ALSA and the X11 libraries stay shared.
#
# Usage: tools/build-portable-deps.sh    prints the folder holding include/, lib/ and
#                                        lib/pkgconfig/ (the last line of its output)
#
# Kept in $BRONTAL_PORTABLE_DEPS_CACHE (default ~/.cache/brontal-portable-deps), in a folder
# named after the source versions, the compiler and this script, and reused when present.
# Needs a deb-src entry for bookworm (tools/build-windows.sh adds one) and the test set-up's tools.
set -euo pipefail

sources=(libogg libvorbis flac fftw3 freetype libpng1.6 libjpeg-turbo)
cache_root=${BRONTAL_PORTABLE_DEPS_CACHE:-$HOME/.cache/brontal-portable-deps}
jobs=${BRONTAL_JOBS:-4}

for tool in apt-get apt-cache dpkg-source make autoconf automake libtoolize cmake ninja nasm gcc sha256sum; do
    command -v "$tool" >/dev/null || { echo "build-portable-deps: missing program: $tool (tools/setup.sh --tests)" >&2; exit 1; }
done

newest_source_version() {
    local best="" v
    for v in $(apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ { print $2 }'); do
        if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
    done
    [ -n "$best" ] || { echo "build-portable-deps: no source package $1 (is a deb-src line for bookworm configured?)" >&2; exit 1; }
    echo "$best"
}

wanted=""
for s in "${sources[@]}"; do wanted+="$s=$(newest_source_version "$s") "; done
key=$( { echo "$wanted"; gcc -dumpfullversion; cat "$0"; } | sha256sum | cut -c1-16)
prefix=$cache_root/$key
if [ -f "$prefix/.complete" ]; then
    echo "build-portable-deps: reusing $prefix" >&2
    echo "$prefix"
    exit 0
fi

mkdir -p "$cache_root"
work=$(mktemp -d "$cache_root/work-$key.XXXXXX")
staging=$work/prefix
trap 'rm -rf "$work"' EXIT
mkdir -p "$staging"
log=$work/build.log
echo "build-portable-deps: building into $prefix (log in $log while it runs)" >&2
run() { "$@" >>"$log" 2>&1 || { echo "build-portable-deps: failed: $*" >&2; tail -40 "$log" >&2; exit 1; }; }

cd "$work"
: >versions.txt
for s in "${sources[@]}"; do
    mkdir "src-$s"
    # A version the mirror no longer serves falls back to the release pocket's.
    if ! (cd "src-$s" && apt-get source -qq "$s" >>"$log" 2>&1); then
        rm -rf "src-$s" && mkdir "src-$s"
        (cd "src-$s" && run apt-get source -qq "$s/bookworm")
    fi
    basename "$(ls "src-$s"/*.dsc)" .dsc >>versions.txt
done
srcdir() { find "$work/src-$1" -mindepth 1 -maxdepth 1 -type d | head -1; }

export CFLAGS="-O2 -fPIC" CPPFLAGS="-I$staging/include" LDFLAGS="-L$staging/lib"
export PKG_CONFIG_LIBDIR=$staging/lib/pkgconfig
unset PKG_CONFIG_PATH
autotools_build() { # folder, configure arguments...
    local dir=$1; shift
    (cd "$dir" && run ./configure --prefix="$staging" --libdir="$staging/lib" --enable-static --disable-shared "$@" \
        && run make -j"$jobs" && run make install)
}

autotools_build "$(srcdir libogg)"
autotools_build "$(srcdir libvorbis)" --with-ogg="$staging" --disable-docs --disable-examples
autotools_build "$(srcdir flac)" --disable-ogg --disable-programs --disable-examples --disable-cpplibs \
    --disable-doxygen-docs --disable-xmms-plugin
# As Debian's amd64 build: SSE2 and AVX.
autotools_build "$(srcdir fftw3)" --enable-float --enable-sse2 --enable-avx --disable-fortran --disable-doc --disable-threads
autotools_build "$(srcdir libpng1.6)" --disable-tests --disable-tools
# The framework draws glyph outlines only: no PNG glyphs, Brotli or bzip2 fonts, no HarfBuzz.
autotools_build "$(srcdir freetype)" --without-png --without-brotli --without-bzip2 --without-harfbuzz --with-zlib=no
run cmake -S "$(srcdir libjpeg-turbo)" -B "$work/jpeg-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$staging" -DCMAKE_INSTALL_LIBDIR="$staging/lib" -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF
run cmake --build "$work/jpeg-build" -j"$jobs"
run cmake --install "$work/jpeg-build"
# The framework defines JPEG_INTERNALS before including jpeglib.h, which then wants jpegint.h.
cp "$(srcdir libjpeg-turbo)/jpegint.h" "$staging/include/"

cp versions.txt "$staging/versions.txt"
for s in "${sources[@]}"; do
    mkdir -p "$staging/share/licenses/$s"
    cp "$(srcdir "$s")/debian/copyright" "$staging/share/licenses/$s/copyright"
done
rm -f "$staging"/lib/*.la
rm -rf "$prefix"
mv "$staging" "$prefix"
sed -i "s|$staging|$prefix|g" "$prefix"/lib/pkgconfig/*.pc
touch "$prefix/.complete"
echo "build-portable-deps: done: $(tr '\n' ' ' <"$prefix/versions.txt")" >&2
echo "$prefix"
