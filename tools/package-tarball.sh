#!/usr/bin/env bash
# The portable Linux archive: the install tree for /usr/local (the app, the renderer, the LV2
# and VST3 bundles, the menu entry, icons, manual pages) with a read-me saying where each goes.
#
# The programs carry the libraries other distributions lack or name differently (a portable
# build, tools/build-portable.sh); packaging/linux/README.txt names what they still need.
#
#   tools/package-tarball.sh BUILD_DIR OUT_DIR   writes OUT_DIR/brontal-<version>-linux-x86_64.tar.gz
#                                                from the portable BUILD_DIR as it is built (tools/package.sh)
#   tools/package-tarball.sh OUT_DIR             sets up and builds ./build-portable first
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 1 ]; then
    bash "$source/tools/setup.sh" --tests >/dev/null
    bash "$source/tools/build-portable.sh" "$source/build-portable"
    set -- "$source/build-portable" "$1"
fi
[ $# -eq 2 ] || { echo "usage: tools/package-tarball.sh [BUILD_DIR] OUT_DIR" >&2; exit 2; }
build=$(realpath "$1") out=$(realpath -m "$2")
fail() { echo "package-tarball: $*" >&2; exit 1; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "$build is not a configured build"
grep -q '^BRONTAL_PORTABLE_DEPS:PATH=.' "$build/CMakeCache.txt" \
    || fail "$build is not a portable build (tools/build-portable.sh): its programs would need Debian 12's libraries"
# A given build is packaged as it is: what the archive ships must have been built.
for f in app/Brontal_artefacts/Release/Standalone/Brontal tools/brontal-render \
         app/Brontal_artefacts/Release/VST3/Brontal.vst3/Contents/x86_64-linux/Brontal.so \
         app/Brontal_artefacts/Release/LV2/Brontal.lv2/libBrontal.so; do
    [ -f "$build/$f" ] || fail "not built: $build/$f (cmake --build $build)"
done
name=brontal-$version-linux-x86_64

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
DESTDIR="$work/stage" cmake --install "$build" --prefix /usr/local --strip >"$work/install.log" \
    || { cat "$work/install.log" >&2; fail "cmake --install failed"; }
mv "$work/stage/usr/local" "$work/$name"
sed "s/@VERSION@/$version/g" "$source/packaging/linux/README.txt" >"$work/$name/README.txt"

# The libraries linked in: their copyright notices and licences go with the programs.
deps=$(sed -n 's/^BRONTAL_PORTABLE_DEPS:[A-Z]*=//p' "$build/CMakeCache.txt")
[ -f "$deps/versions.txt" ] || fail "$deps holds no versions.txt (tools/build-portable-deps.sh)"
notice() { # title, file
    printf '\n%s\n%s\n\n' "$1" "$(printf '%*s' ${#1} '' | tr ' ' =)"
    cat "$2"
}
{
    echo "Brontal $version for Linux: the libraries its programs carry"
    echo
    echo "Besides the parts of JUCE that copyright (beside this file) lists, the programs are"
    echo "linked with these libraries, each built from its Debian source package, and with"
    echo "GCC's C++ runtime."
    while read -r built; do
        notice "${built%%_*} ${built#*_} (Debian source package)" "$deps/share/licenses/${built%%_*}/copyright"
    done <"$deps/versions.txt"
    notice "GCC's C++ runtime (libstdc++, libgcc; Debian's libstdc++6)" /usr/share/doc/libstdc++6/copyright
} >"$work/$name/share/doc/brontal/THIRD-PARTY-NOTICES"

# The same tree gives the same bytes: names sorted, owners and times fixed to the last commit.
stamp=$(git -C "$source" log -1 --format=%ct 2>/dev/null || echo 0)
mkdir -p "$out"
tar -C "$work" --sort=name --mtime="@$stamp" --owner=0 --group=0 --numeric-owner -c "$name" \
    | gzip -9n >"$work/$name.tar.gz"
mv "$work/$name.tar.gz" "$out/"
echo "$out/$name.tar.gz"
