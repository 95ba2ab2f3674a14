#!/usr/bin/env bash
# The portable Linux archive on a machine that has only a base system, the X11 client libraries,
# ALSA's library and fontconfig (a clean Debian 12 root with those alone, none of the codecs,
# FFTW or JACK): installed for all users as its read-me says, the renderer renders, the app shows
# its window with text, the VST3 loads and plays in the framework's host, and lv2ls and lv2info
# find the LV2 plug-in. The programs' needs are read too: every glibc symbol version they bind
# is one the read-me's baseline has, and no library they name is outside that list.
#
#   tests/packaging/tarball_root_test.sh TARBALL PORTABLE_PLUGIN_TESTS_EXE     (as root)
#
# PORTABLE_PLUGIN_TESTS_EXE is the portable build's tests/plugins/brontal_plugin_tests (linked as
# the archive's programs are, so it runs in that root). BRONTAL_TARBALL_SCREENSHOT=FILE keeps the
# window's picture; BRONTAL_CLEAN_ROOT_TEMPLATE names a clean root to copy instead of making one.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: tarball_root_test.sh TARBALL PORTABLE_PLUGIN_TESTS_EXE" >&2; exit 2; }
tarball=$(realpath "$1")
plugin_tests=$(realpath "$2")
repo=$(cd "$(dirname "$0")/../.." && pwd)
uri=https://brontal.invalid/plugins/brontal
source "$repo/tools/clean-root.sh"
source "$repo/tests/packaging/root_checks.sh"

fail() { echo "tarball_root_test: FAIL: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "needs root (chroot and mounts)"
[ -f "$tarball" ] && [ -x "$plugin_tests" ] || fail "no archive $tarball or no VST3 host $plugin_tests"
for tool in mmdebstrap sox Xvfb xdotool import convert objdump readelf; do
    command -v "$tool" >/dev/null || fail "missing $tool on this machine"
done

scratch=$(mktemp -d /var/tmp/brontal-tarball-test.XXXXXX)
root=$scratch/root
log=$scratch/step.log
saved_log=/var/tmp/brontal-tarball-test.log
window_screenshot=${BRONTAL_TARBALL_SCREENSHOT:-}
trap 'clean_root_remove "$root" && rm -rf "$scratch"' EXIT
top_folder=$(basename "$tarball" .tar.gz)

# What a desktop has: the X11 libraries the framework opens, ALSA's library and fontconfig
# (its configuration says where the fonts are; it brings a font).
desktop_base() {
    in_root apt-get install -y -q --no-install-recommends libx11-6 libxext6 libxrender1 libxrandr2 \
        libxinerama1 libxcursor1 libasound2 fontconfig
    local absent
    for absent in libflac12 libvorbis0a libogg0 libfftw3-single3 libjpeg62-turbo libjack-jackd2-0; do
        if in_root dpkg-query -W "$absent" >/dev/null 2>&1; then echo "$absent is in the root"; return 1; fi
    done
}

# As the read-me says, for every user of the machine.
install_archive() {
    tar -C "$root/tmp" -xzf "$tarball"
    in_root sh -c "cd /tmp/$top_folder && cp -r bin lib share /usr/local/"
    check test -x "$root/usr/local/bin/brontal"
}

# The glibc the read-me names, and the sonames it lists: nothing else is asked for.
declared_needs() {
    local readme=$root/tmp/$top_folder/README.txt baseline f newest needed
    baseline=$(sed -n 's/.*glibc \([0-9][0-9.]*\) or newer.*/\1/p' "$readme" | head -n 1)
    [ -n "$baseline" ] || { echo "the read-me names no glibc baseline"; return 1; }
    for f in bin/brontal bin/brontal-render lib/lv2/Brontal.lv2/libBrontal.so \
             lib/vst3/Brontal.vst3/Contents/x86_64-linux/Brontal.so; do
        newest=$(objdump -T "$root/usr/local/$f" | grep -o 'GLIBC_[0-9][0-9.]*' | sed 's/GLIBC_//' | sort -uV | tail -n 1)
        echo "$f: newest glibc symbol version $newest"
        [ "$(printf '%s\n%s\n' "$newest" "$baseline" | sort -V | tail -n 1)" = "$baseline" ] \
            || { echo "$f needs GLIBC_$newest, the read-me says glibc $baseline"; return 1; }
        for needed in $(readelf -d "$root/usr/local/$f" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
            grep -qF "$needed" "$readme" || { echo "$f needs $needed, which the read-me does not name"; return 1; }
        done
    done
}

vst3_host() {
    cp "$plugin_tests" "$root/tmp/brontal_plugin_tests"
    in_root BRONTAL_VST3_BUNDLE=/usr/local/lib/vst3/Brontal.vst3 /tmp/brontal_plugin_tests \
        --gtest_filter='PluginValidation.Vst3LoadsReportsLatencyProcessesAndRestores'
}

lv2_host() {
    in_root apt-get install -y -q --no-install-recommends lilv-utils
    local found
    found=$(in_root lv2ls)
    [ "$found" = "$uri" ] || { echo "lv2ls lists '$found', not $uri"; return 1; }
    in_root lv2info "$uri" | grep -E '^\s+(Name|Class|Bundle):'
    in_root lv2info "$uri" | grep -q 'Bundle: *file:///usr/local/lib/lv2/Brontal.lv2/'
}

step "clean root made, apt lists read" make_root
step "X11 client libraries, ALSA and fontconfig only" desktop_base
step "archive installed under /usr/local as its read-me says" install_archive
step "glibc and libraries as the read-me says" declared_needs
step "brontal-render renders" render
step "brontal opens its window with its text on Xvfb" open_window
step "VST3 host loads /usr/local/lib/vst3/Brontal.vst3" vst3_host
step "lv2ls and lv2info find the LV2 plug-in" lv2_host
echo "tarball_root_test: passed"
