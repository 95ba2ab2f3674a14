#!/usr/bin/env bash
# The portable Linux archive: the install tree for /usr/local (the app, the renderer, the LV2
# and VST3 bundles, the menu entry, icons, manual pages) with a read-me saying where each goes.
#
#   tools/package-tarball.sh BUILD_DIR OUT_DIR    writes OUT_DIR/brontal-<version>-linux-x86_64.tar.gz
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: tools/package-tarball.sh BUILD_DIR OUT_DIR" >&2; exit 2; }
source=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "$1") out=$(realpath -m "$2")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "package-tarball: $build is not a configured build" >&2; exit 1; }
name=brontal-$version-linux-x86_64

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
DESTDIR="$work/stage" cmake --install "$build" --prefix /usr/local --strip >"$work/install.log" \
    || { cat "$work/install.log" >&2; echo "package-tarball: cmake --install failed" >&2; exit 1; }
mv "$work/stage/usr/local" "$work/$name"
sed "s/@VERSION@/$version/g" "$source/packaging/linux/README.txt" >"$work/$name/README.txt"

# The same tree gives the same bytes: names sorted, owners and times fixed to the last commit.
stamp=$(git -C "$source" log -1 --format=%ct 2>/dev/null || echo 0)
mkdir -p "$out"
tar -C "$work" --sort=name --mtime="@$stamp" --owner=0 --group=0 --numeric-owner -c "$name" \
    | gzip -9n >"$work/$name.tar.gz"
mv "$work/$name.tar.gz" "$out/"
echo "$out/$name.tar.gz"
