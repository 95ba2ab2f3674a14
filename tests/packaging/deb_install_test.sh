#!/usr/bin/env bash
# Installs the Debian package into a clean Debian 12 root, as a user would on a machine that has
# nothing but what the package declares, and uses it there: the renderer renders, the app opens
# its window, a VST3 host loads the plug-in from /usr/lib/vst3, lv2ls finds the LV2 plug-in, the
# desktop entry validates; then removing the package leaves none of its files.
#
#   tests/packaging/deb_install_test.sh DEB PLUGIN_TESTS_EXE      (as root)
#
# PLUGIN_TESTS_EXE is the build's tests/plugins/brontal_plugin_tests, the VST3 host. The package
# goes in without its Recommends, so the first checks prove that Depends alone are enough. The
# test's own tools come after those checks: lilv-utils and desktop-file-utils inside the root;
# Xvfb, xdotool, ImageMagick and sox run on this machine (the app in the root reaches the X
# server through its abstract socket). BRONTAL_DEB_SCREENSHOT=FILE keeps the window's picture.
# The root lives in a scratch folder, removed at the end; each step prints its time.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: deb_install_test.sh DEB PLUGIN_TESTS_EXE" >&2; exit 2; }
deb=$(realpath "$1")
plugin_tests=$(realpath "$2")
repo=$(cd "$(dirname "$0")/../.." && pwd)
uri=https://brontal.invalid/plugins/brontal
source "$repo/tools/clean-root.sh"
source "$repo/tests/packaging/root_checks.sh"

fail() { echo "deb_install_test: FAIL: $*" >&2; exit 1; }
[ "$(id -u)" -eq 0 ] || fail "needs root (chroot and mounts)"
[ -f "$deb" ] && [ -x "$plugin_tests" ] || fail "no package $deb or no VST3 host $plugin_tests"
for tool in mmdebstrap sox Xvfb xdotool import convert; do
    command -v "$tool" >/dev/null || fail "missing $tool on this machine"
done

scratch=$(mktemp -d /var/tmp/brontal-deb-test.XXXXXX)
root=$scratch/root
log=$scratch/step.log
saved_log=/var/tmp/brontal-deb-test.log
window_screenshot=${BRONTAL_DEB_SCREENSHOT:-}
trap 'clean_root_remove "$root" && rm -rf "$scratch"' EXIT

install_package() {
    cp "$deb" "$root/tmp/"
    in_root apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")"
    in_root dpkg-query -W -f='${Depends}\n${Recommends}\n${Suggests}\n' brontal
    in_root dpkg -L brontal | while read -r path; do
        if [ -f "$root$path" ] || [ -L "$root$path" ]; then echo "$path"; fi
    done >"$scratch/files"
    check grep -qx /usr/bin/brontal "$scratch/files"
}

# Each alternative group of Recommends and Suggests names at least one package or virtual
# package the archive knows: apt skips an unknown name without a word.
optional_dependencies_exist() {
    local field group alt found
    for field in Recommends Suggests; do
        while read -r group; do
            found=0
            for alt in ${group//|/ }; do
                if in_root apt-cache show "$alt" >/dev/null 2>&1 \
                    || in_root apt-cache showpkg "$alt" | sed -n '/^Reverse Provides:/,$p' | grep -q '^[a-z0-9]'; then
                    found=1
                fi
            done
            ((found)) || { echo "$field: no package in the archive for '$group'"; return 1; }
        done < <(in_root dpkg-query -W -f="\${$field}\n" brontal | tr ',' '\n' | sed 's/([^)]*)//g; s/^ *//; /^$/d')
    done
}

vst3_host() {
    cp "$plugin_tests" "$root/tmp/brontal_plugin_tests"
    # and the factory presets from where hosts look on Linux, each read into it.
    local out
    out=$(in_root BRONTAL_VST3_BUNDLE=/usr/lib/vst3/Brontal.vst3 "BRONTAL_VST3_PRESETS=/usr/share/vst3/presets/Brontal Audio/Brontal" \
        /tmp/brontal_plugin_tests \
        --gtest_filter='PluginValidation.Vst3LoadsReportsLatencyProcessesAndRestores:PluginValidation.Vst3PresetFilesSetEveryParameterThroughTheFrameworksReader') \
        || { echo "$out"; return 1; }
    echo "$out"
    grep -q 'PASSED.*2 tests' <<<"$out" || { echo "the two VST3 checks did not both run"; return 1; }
}

test_tools() { in_root apt-get install -y -q --no-install-recommends lilv-utils desktop-file-utils; }

lv2_and_desktop_entry() {
    local found report
    found=$(in_root lv2ls)
    [ "$found" = "$uri" ] || { echo "lv2ls lists '$found', not $uri"; return 1; }
    # The factory presets: in the LV2 bundle for hosts, and as states for the app's Load dialog.
    in_root lv2info "$uri" | grep -q '^[[:space:]]*Default Rig$' || { echo "lv2info lists no factory preset"; return 1; }
    check test -f "$root/usr/share/brontal/presets/Default Rig.state"
    report=$(in_root desktop-file-validate /usr/share/applications/brontal.desktop 2>&1) \
        && [ -z "$report" ] || { echo "desktop-file-validate: $report"; return 1; }
    check grep -qx 'Exec=/usr/bin/brontal' "$root/usr/share/applications/brontal.desktop"
}

remove_package() {
    in_root apt-get remove -y -q brontal
    local path left=0
    while read -r path; do
        if [ -e "$root$path" ] || [ -L "$root$path" ]; then echo "left: $path"; left=1; fi
    done <"$scratch/files"
    echo "$(wc -l <"$scratch/files") files checked"
    ((!left)) || { echo "files of the package are left after apt-get remove"; return 1; }
}

step "clean root made, apt lists read" make_root
step "package installed without its Recommends" install_package
step "Recommends and Suggests exist in the archive" optional_dependencies_exist
step "brontal-render renders" render
step "brontal opens its window on Xvfb" open_window
step "VST3 host loads /usr/lib/vst3/Brontal.vst3 and its presets" vst3_host
step "test tools installed in the root" test_tools
step "lv2ls, the presets and desktop-file-validate" lv2_and_desktop_entry
step "apt-get remove leaves no file" remove_package
echo "deb_install_test: passed"
