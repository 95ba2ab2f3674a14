#!/usr/bin/env bash
# The Windows packages, from a Windows build (tools/build-windows.sh):
#   OUT_DIR/Brontal-<version>-setup.exe   the installer (packaging/windows/Brontal.nsi)
#   OUT_DIR/Brontal-<version>-win64.zip   the same programs to run from any folder
#
#   tools/package-windows.sh WINDOWS_BUILD_DIR OUT_DIR   from that build as it is (tools/package.sh)
#   tools/package-windows.sh OUT_DIR                     sets up and builds ./build-win first
# Needs Debian's nsis and zip. Both ship the built programs as they are (the Windows build links
# them without symbols). The same build gives the same bytes: the zip's entries are sorted,
# its times are the last commit's (or SOURCE_DATE_EPOCH) and it keeps no owners.
set -euo pipefail
source=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 1 ]; then
    bash "$source/tools/setup.sh" --tests >/dev/null
    bash "$source/tools/build-windows.sh" "$source/build-win"
    set -- "$source/build-win" "$1"
fi
[ $# -eq 2 ] || { echo "usage: tools/package-windows.sh [WINDOWS_BUILD_DIR] OUT_DIR" >&2; exit 2; }
win=$(realpath "$1") out=$(realpath -m "$2")
fail() { echo "package-windows: $*" >&2; exit 1; }
for tool in makensis zip; do command -v "$tool" >/dev/null || fail "needs $tool (Debian's nsis and zip)"; done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$win/CMakeCache.txt" 2>/dev/null)
[ -n "$version" ] || fail "$win is not a configured build"
artefacts=$win/app/Brontal_artefacts/Release
for f in "$artefacts/Standalone/Brontal.exe" "$win/tools/brontal-render.exe" \
         "$artefacts/VST3/Brontal.vst3/Contents/x86_64-win/Brontal.vst3" "$win/app/windows/Brontal.ico" \
         "$win/presets/states/Default Rig.state" "$win/presets/vst3/Default Rig.vstpreset"; do
    [ -f "$f" ] || fail "not built: $f"
done
name=Brontal-$version-win64
stamp=${SOURCE_DATE_EPOCH:-$(git -C "$source" log -1 --format=%ct 2>/dev/null || echo 315532800)}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
top=$work/$name
mkdir -p "$top" "$out"
cp "$artefacts/Standalone/Brontal.exe" "$win/tools/brontal-render.exe" "$top/"
cp -r "$artefacts/VST3/Brontal.vst3" "$top/"
# The factory presets: the app's beside it (presets\), the VST3 ones in the folder a user's
# Documents\VST3 Presets takes (the installer puts them in %PROGRAMDATA%\VST3 Presets).
vst3_presets="VST3 Presets/Brontal Audio/Brontal"
mkdir -p "$top/presets" "$top/$vst3_presets"
cp "$win/presets/states/"*.state "$top/presets/"
cp "$win/presets/vst3/"*.vstpreset "$top/$vst3_presets/"
# The uninstaller removes the factory presets by name, and so never a preset of the user's.
for f in "$top/presets/"*.state; do printf '  Delete "$INSTDIR\\presets\\%s"\n' "$(basename "$f")"; done >"$work/presets.nsh"
for f in "$top/$vst3_presets/"*.vstpreset; do printf '  Delete "${VST3_PRESETS}\\%s"\n' "$(basename "$f")"; done >>"$work/presets.nsh"
# Windows line ends, for any Notepad.
sed 's/\r*$/\r/' "$source/COPYING" >"$top/COPYING.txt"

# The programs link the framework and, statically, the codecs, FFTW, glibc's float math, zlib and
# the MinGW-w64 runtime: their copyright notices and licences go with them.
deps=$(sed -n 's/^BRONTAL_WINDOWS_DEPS:[A-Z]*=//p' "$win/CMakeCache.txt")
[ -d "$deps/share/licenses" ] || fail "$deps holds no licences (made by an older tools/build-windows-deps.sh: run tools/build-windows.sh)"
notice() { # title, file
    printf '\n%s\n%s\n\n' "$1" "$(printf '%*s' ${#1} '' | tr ' ' =)"
    cat "$2"
}
{
    echo "Brontal $version for Windows: the code of others it carries"
    echo
    echo "Brontal itself is free software under the GNU General Public License, version 3 or"
    echo "later (COPYING.txt, which is also the text meant where the notices below name GPL-3)."
    echo "Its programs carry the parts of JUCE and of the plug-in interfaces listed first, and"
    echo "are linked with the libraries after them, each built from its Debian source package."
    notice "JUCE and the plug-in interfaces" "$source/packaging/debian/copyright"
    while read -r built; do
        notice "${built%%_*} ${built#*_} (Debian source package)" "$deps/share/licenses/${built%%_*}/copyright"
    done <"$deps/versions.txt"
    notice "zlib (Debian's libz-mingw-w64-dev)" /usr/share/doc/libz-mingw-w64-dev/copyright
    notice "MinGW-w64 runtime (Debian's mingw-w64-x86-64-dev)" /usr/share/doc/mingw-w64-x86-64-dev/copyright
} | sed 's/\r*$/\r/' >"$top/THIRD-PARTY-NOTICES.txt"
sed "s/@VERSION@/$version/g; s/\r*\$/\r/" "$source/packaging/windows/README.txt" >"$top/README.txt"

makensis -V2 -DVERSION="$version" -DFILES="$top" -DBUILD_DIR="$win" -DLICENCE="$top/COPYING.txt" -DPRESET_FILES="$work/presets.nsh" \
    -DOUTFILE="$work/setup.exe" "$source/packaging/windows/Brontal.nsi" >"$work/makensis.log" \
    || { cat "$work/makensis.log" >&2; fail "makensis failed"; }
mv "$work/setup.exe" "$out/Brontal-$version-setup.exe"

chmod -R u=rwX,go=rX "$top"
find "$top" -exec touch -h -d "@$stamp" {} +
(cd "$work" && find "$name" | LC_ALL=C sort | TZ=UTC zip -q -X -9 "$work/$name.zip" -@)
mv "$work/$name.zip" "$out/"
echo "$out/Brontal-$version-setup.exe"
echo "$out/$name.zip"
