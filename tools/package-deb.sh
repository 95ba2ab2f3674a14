#!/usr/bin/env bash
# Makes the Debian package from a Linux release build and checks it with lintian.
#
#   tools/package-deb.sh BUILD_DIR OUT_DIR   writes OUT_DIR/brontal_<version>_amd64.deb from
#                                            BUILD_DIR as it is built (tools/package.sh)
#   tools/package-deb.sh OUT_DIR             sets up and builds ./build first
#
# Fails on any lintian error; its warnings and notes are printed. The package's file dates are
# the changelog's, so the same build gives the same bytes.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 1 ]; then
    bash "$repo/tools/setup.sh" --tests >/dev/null
    cmake --build "$repo/build"
    set -- "$repo/build" "$1"
fi
[ $# -eq 2 ] || { echo "usage: tools/package-deb.sh [BUILD_DIR] OUT_DIR" >&2; exit 2; }
build=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
fail() { echo "package-deb: $*" >&2; exit 1; }
# Without dpkg-shlibdeps (dpkg-dev) or file, cpack quietly leaves the linked libraries out of
# Depends.
for tool in cpack dpkg-shlibdeps file lintian; do
    command -v "$tool" >/dev/null || fail "needs $tool (Debian's cmake, dpkg-dev, file, lintian)"
done

grep -q '^CMAKE_BUILD_TYPE:STRING=Release$' "$build/CMakeCache.txt" 2>/dev/null \
    || fail "$build is not a configured Release build"
# A given build is packaged as it is: what the package ships must have been built.
for f in app/Brontal_artefacts/Release/Standalone/Brontal tools/brontal-render \
         app/Brontal_artefacts/Release/VST3/Brontal.vst3/Contents/x86_64-linux/Brontal.so \
         app/Brontal_artefacts/Release/LV2/Brontal.lv2/libBrontal.so; do
    [ -f "$build/$f" ] || fail "not built: $build/$f (cmake --build $build)"
done

# A release without its own changelog entry would ship the last one's notes.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
logged=$(sed -n '1s/^brontal (\([^)]*\)).*/\1/p' "$repo/packaging/debian/changelog")
[ "$logged" = "$version" ] || fail "packaging/debian/changelog starts with version '$logged', the project is $version"

date=$(sed -n 's/^ -- .*>  //p' "$repo/packaging/debian/changelog" | head -n 1)
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(date -d "$date" +%s)}
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
(cd "$build" && cpack -G DEB -B "$staging") >"$staging/cpack.log" 2>&1 \
    || { cat "$staging/cpack.log" >&2; fail "cpack failed"; }
debs=("$staging"/brontal_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single brontal_*_amd64.deb"
mv "${debs[0]}" "$out/"
deb=$out/$(basename "${debs[0]}")

# lintian exits non-zero only on errors (its default --fail-on).
lintian --pedantic "$deb" || fail "lintian reports errors on $deb"
echo "$deb"
