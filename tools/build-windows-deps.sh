#!/usr/bin/env bash
# Cross-builds the static libraries the Windows build links (libpng, libjpeg, FLAC, Ogg, Vorbis,
# FFTW float, and glibc's sinf, powf and expf: tools/windows-math) from Debian's own source
# packages, with Debian's patches applied. Debian ships MinGW builds of zlib only, and its JUCE
# decodes with the system codecs even on Windows.
#
# Usage: tools/build-windows-deps.sh        prints the folder holding include/, lib/ and
#                                            lib/pkgconfig/ (the last line of its output)
#
# The result is kept in $BRONTAL_WINDOWS_DEPS_CACHE (default ~/.cache/brontal-windows-deps), in
# a folder named after the source versions, the compiler and this script, and reused when
# present. Needs the packages tools/build-windows.sh installs and a deb-src entry for bookworm.
set -euo pipefail

host=x86_64-w64-mingw32
sources=(libogg libvorbis flac libpng1.6 libjpeg-turbo fftw3 glibc)
cache_root=${BRONTAL_WINDOWS_DEPS_CACHE:-$HOME/.cache/brontal-windows-deps}
jobs=${BRONTAL_JOBS:-2}

# Every program this script and the source packages' builds call, so that a machine lacking one
# fails here with its name instead of half-way through a build (make calls automake and
# autoconf when Debian's patches leave a Makefile.am newer than its Makefile.in).
needed=(apt-get apt-cache dpkg dpkg-source patch make autoconf autoheader aclocal automake libtoolize
    nasm cmake ninja sha256sum $host-gcc-posix $host-g++-posix $host-ar $host-ranlib $host-windres)
absent=()
for tool in "${needed[@]}"; do command -v "$tool" >/dev/null || absent+=("$tool"); done
if ((${#absent[@]})); then
    echo "build-windows-deps: missing programs: ${absent[*]} (tools/build-windows.sh installs them)" >&2
    exit 1
fi

newest_source_version() {
    local best="" v
    for v in $(apt-cache showsrc --only-source "$1" 2>/dev/null | awk '/^Version:/ { print $2 }'); do
        if [ -z "$best" ] || dpkg --compare-versions "$v" gt "$best"; then best=$v; fi
    done
    [ -n "$best" ] || { echo "build-windows-deps: no source package $1 (is a deb-src line for bookworm configured?)" >&2; exit 1; }
    echo "$best"
}

wanted=""
for s in "${sources[@]}"; do wanted+="$s=$(newest_source_version "$s") "; done
compiler=$($host-gcc-posix -dumpfullversion)
here=$(cd "$(dirname "$0")" && pwd)
key=$( { echo "$wanted"; echo "$compiler"; cat "$0" "$here"/windows-math/*; } | sha256sum | cut -c1-16)
prefix=$cache_root/$key

if [ -f "$prefix/.complete" ]; then
    echo "build-windows-deps: reusing $prefix" >&2
    echo "$prefix"
    exit 0
fi

mkdir -p "$cache_root"
work=$(mktemp -d "$cache_root/work-$key.XXXXXX")
staging=$work/prefix
trap 'rm -rf "$work"' EXIT
mkdir -p "$staging"
log=$work/build.log
echo "build-windows-deps: building into $prefix (log in $log while it runs)" >&2

run() { "$@" >>"$log" 2>&1 || { echo "build-windows-deps: failed: $*" >&2; tail -40 "$log" >&2; exit 1; }; }

# Fetch and unpack with Debian's patches. A version the mirror no longer serves (a security
# update replaced in the pool) falls back to the release pocket's.
cd "$work"
: >versions.txt
for s in "${sources[@]}"; do
    mkdir "src-$s"
    if ! (cd "src-$s" && apt-get source -qq "$s" >>"$log" 2>&1); then
        rm -rf "src-$s" && mkdir "src-$s"
        (cd "src-$s" && run apt-get source -qq "$s/bookworm")
    fi
    basename "$(ls "src-$s"/*.dsc)" .dsc >>versions.txt
done

export CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib STRIP=$host-strip
export CFLAGS="-O2" CPPFLAGS="-I$staging/include" LDFLAGS="-L$staging/lib"
export PKG_CONFIG_LIBDIR=$staging/lib/pkgconfig:/usr/$host/lib/pkgconfig
unset PKG_CONFIG_PATH
static=(--host=$host --prefix="$staging" --enable-static --disable-shared)

autotools_build() { # folder, configure arguments...
    local dir=$1; shift
    (cd "$dir" && run ./configure "${static[@]}" "$@" && run make -j"$jobs" && run make install)
}

srcdir() { find "$work/src-$1" -mindepth 1 -maxdepth 1 -type d | head -1; }

autotools_build "$(srcdir libogg)"
autotools_build "$(srcdir libvorbis)" --with-ogg="$staging" --disable-docs --disable-examples
autotools_build "$(srcdir flac)" --disable-ogg --disable-programs --disable-examples --disable-cpplibs \
    --disable-doxygen-docs --disable-xmms-plugin --disable-stack-smash-protection
autotools_build "$(srcdir libpng1.6)" --disable-tests --disable-tools
# SSE2 and AVX, as Debian's own build for amd64 (--enable-sse --enable-avx: SSE2 is the same
# code in single precision); no AVX2 there either.
autotools_build "$(srcdir fftw3)" --enable-float --enable-sse2 --enable-avx --with-our-malloc \
    --disable-fortran --disable-doc --disable-threads
# The math library's sinf, powf and expf as Debian's glibc computes them.
run bash "$here/windows-math/build.sh" "$(srcdir glibc)" "$staging/lib" "$CC" "$AR"

jpeg=$(srcdir libjpeg-turbo)
run cmake -S "$jpeg" -B "$work/jpeg-build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=AMD64 \
    -DCMAKE_C_COMPILER=$CC -DCMAKE_RC_COMPILER=$host-windres -DCMAKE_ASM_NASM_COMPILER=nasm \
    -DCMAKE_INSTALL_PREFIX="$staging" -DENABLE_SHARED=OFF -DENABLE_STATIC=ON \
    -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON -DWITH_CRT_DLL=ON
run cmake --build "$work/jpeg-build" -j"$jobs"
run cmake --install "$work/jpeg-build"

# The framework defines JPEG_INTERNALS before including jpeglib.h, which then wants jpegint.h.
cp "$jpeg/jpegint.h" "$staging/include/"
# The framework includes jpeglib.h inside a namespace of its own, after <windows.h>: the global
# boolean from rpcndr.h is not visible there by the name it uses, so C++ always gets the typedef.
sed -i 's|^#ifndef __RPCNDR_H__ .*|#if !defined(__RPCNDR_H__) \|\| defined(__cplusplus)|' "$staging/include/jconfig.h"
grep -q 'defined(__cplusplus)' "$staging/include/jconfig.h"
# A static libFLAC must not be declared as imported from a DLL.
sed -i 's|^Cflags: \(.*\)|Cflags: \1 -DFLAC__NO_DLL|' "$staging/lib/pkgconfig/flac.pc"
grep -q FLAC__NO_DLL "$staging/lib/pkgconfig/flac.pc"

cp versions.txt "$staging/versions.txt"
# The libraries are linked into the programs: their licences go with the Windows packages.
for s in "${sources[@]}"; do
    mkdir -p "$staging/share/licenses/$s"
    cp "$(srcdir "$s")/debian/copyright" "$staging/share/licenses/$s/copyright"
done
rm -f "$staging"/lib/*.la
rm -rf "$prefix"
mv "$staging" "$prefix"
# pkg-config files name the staging folder; point them at the final one.
sed -i "s|$staging|$prefix|g" "$prefix"/lib/pkgconfig/*.pc
touch "$prefix/.complete"
echo "build-windows-deps: done: $(tr '\n' ' ' <"$prefix/versions.txt")" >&2
echo "$prefix"
