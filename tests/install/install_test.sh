#!/bin/sh
# Installs the build into a scratch prefix (with a space in it) and uses it as a desktop and
# plug-in hosts would: the desktop entry validates and starts the installed program, lv2ls
# finds the LV2 plug-in there, and the VST3 loads from there.
#
#   install_test.sh BUILD_DIR PLUGIN_TEST_EXECUTABLE
set -eu

BUILD=$1
PLUGIN_TESTS=$2

fail() { echo "FAIL: $*" >&2; exit 1; }
for need in desktop-file-validate lv2ls; do
    command -v "$need" >/dev/null || fail "missing $need (tools/setup.sh installs it)"
done

SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
PREFIX="$SCRATCH/a prefix"

cmake --install "$BUILD" --prefix "$PREFIX" >"$SCRATCH/install.log" || { cat "$SCRATCH/install.log"; fail "cmake --install"; }

for f in bin/brontal bin/brontal-render share/applications/brontal.desktop \
         share/icons/hicolor/256x256/apps/brontal.png share/icons/hicolor/16x16/apps/brontal.png \
         lib/lv2/Brontal.lv2/manifest.ttl lib/vst3/Brontal.vst3/Contents/x86_64-linux/Brontal.so; do
    [ -f "$PREFIX/$f" ] || fail "not installed: $f"
done
[ -x "$PREFIX/bin/brontal" ] || fail "bin/brontal is not executable"

DESKTOP="$PREFIX/share/applications/brontal.desktop"
report=$(desktop-file-validate "$DESKTOP" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
grep -Fqx "Exec=\"$PREFIX/bin/brontal\"" "$DESKTOP" || fail "Exec does not name the installed program: $(grep ^Exec= "$DESKTOP")"
grep -Fqx "Icon=brontal" "$DESKTOP" || fail "no Icon=brontal"

"$PREFIX/bin/brontal-render" --help | grep -q "lines up with the input" || fail "the installed brontal-render does not run"

sh "$(dirname "$0")/hosts_find_plugins.sh" "$PREFIX" "$PLUGIN_TESTS"

echo "installed and checked under $PREFIX"
