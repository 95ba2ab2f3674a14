#!/usr/bin/env bash
# Builds the Debian package from a configured Linux release build and checks it with lintian.
#
#   tools/package-deb.sh BUILD_DIR OUT_DIR      writes OUT_DIR/brontal_<version>_amd64.deb
#
# Fails on any lintian error; its warnings and notes are printed. The package's file dates are
# the changelog's, so the same build gives the same bytes.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: tools/package-deb.sh BUILD_DIR OUT_DIR" >&2; exit 2; }
repo=$(cd "$(dirname "$0")/.." && pwd)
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
cmake --build "$build" -j2 >/dev/null || fail "cmake --build $build failed"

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
