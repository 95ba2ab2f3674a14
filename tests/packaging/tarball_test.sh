#!/bin/sh
# The portable Linux archive, unpacked into a folder with a space in its name and used from
# there: the renderer runs and reports the archive's version, the menu entry validates and names
# the /usr/local program the read-me installs, lv2ls finds the plug-in, and the VST3 loads.
#
#   tarball_test.sh brontal-VERSION-linux-x86_64.tar.gz PLUGIN_TEST_EXECUTABLE
set -eu
TARBALL=$(realpath "$1")
PLUGIN_TESTS=$2

fail() { echo "FAIL: $*" >&2; exit 1; }
name=$(basename "$TARBALL" .tar.gz)
version=${name#brontal-}
version=${version%-linux-x86_64}

SCRATCH=$(mktemp -d)
trap 'rm -rf "$SCRATCH"' EXIT
mkdir "$SCRATCH/un packed"
tar -C "$SCRATCH/un packed" -xzf "$TARBALL"
top="$SCRATCH/un packed/$name"
[ "$(ls "$SCRATCH/un packed")" = "$name" ] || fail "the archive's top folder is not $name"

for f in README.txt bin/brontal bin/brontal-render share/applications/brontal.desktop \
         share/icons/hicolor/256x256/apps/brontal.png share/man/man1/brontal.1.gz \
         share/man/man1/brontal-render.1.gz share/doc/brontal/copyright \
         lib/lv2/Brontal.lv2/manifest.ttl lib/vst3/Brontal.vst3/Contents/x86_64-linux/Brontal.so; do
    [ -f "$top/$f" ] || fail "not in the archive: $f"
done
grep -q "Brontal $version" "$top/README.txt" || fail "the read-me does not name version $version"

said=$("$top/bin/brontal-render" --version) || fail "the unpacked brontal-render does not run"
[ "$said" = "brontal-render $version" ] || fail "brontal-render --version says '$said', the archive is $version"

report=$(desktop-file-validate "$top/share/applications/brontal.desktop" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
grep -Fqx "Exec=/usr/local/bin/brontal" "$top/share/applications/brontal.desktop" \
    || fail "the menu entry does not start /usr/local/bin/brontal: $(grep ^Exec= "$top/share/applications/brontal.desktop")"

sh "$(dirname "$0")/../install/hosts_find_plugins.sh" "$top" "$PLUGIN_TESTS"
echo "PASS: $name unpacked and used"
