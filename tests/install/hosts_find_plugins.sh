#!/bin/sh
# The plug-ins of an installed tree (PREFIX/lib/lv2, PREFIX/lib/vst3) used as hosts use them:
# lv2ls finds the LV2 plug-in there and lv2info its factory presets, and the VST3 loads and
# plays in the framework's host, which reads every factory preset file from
# PREFIX/share/vst3/presets into it. The app's presets are in PREFIX/share/brontal/presets.
#   hosts_find_plugins.sh PREFIX PLUGIN_TEST_EXECUTABLE
set -eu
PREFIX=$1 PLUGIN_TESTS=$2
URI=https://brontal.invalid/plugins/brontal
fail() { echo "FAIL: $*" >&2; exit 1; }

found=$(LV2_PATH="$PREFIX/lib/lv2" lv2ls)
[ "$found" = "$URI" ] || fail "lv2ls with LV2_PATH on $PREFIX lists '$found', not $URI"

states="$PREFIX/share/brontal/presets"
[ -f "$states/Default Rig.state" ] || fail "no factory presets for the app in $states"
bank=$(ls "$states" | sed -n 's/\.state$//p' | LC_ALL=C sort)
# lv2info prints the presets' names indented, one a line, after "Presets:" and before the ports.
listed=$(LV2_PATH="$PREFIX/lib/lv2" lv2info "$URI" \
         | awk '/^[[:space:]]*Presets:/ { on = 1; next } on && /^\t  +[^ ]/ { sub(/^[[:space:]]+/, ""); print; next } { on = 0 }' \
         | LC_ALL=C sort)
[ "$listed" = "$bank" ] || fail "lv2info lists the presets '$listed', not the bank '$bank'"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
BRONTAL_VST3_BUNDLE="$PREFIX/lib/vst3/Brontal.vst3" BRONTAL_VST3_PRESETS="$PREFIX/share/vst3/presets/Brontal Audio/Brontal" \
    "$PLUGIN_TESTS" --gtest_filter='PluginValidation.Vst3LoadsReportsLatencyProcessesAndRestores:PluginValidation.Vst3PresetFilesSetEveryParameterThroughTheFrameworksReader' \
    >"$log" 2>&1 || { cat "$log"; fail "the VST3 or its presets under $PREFIX did not load"; }
grep -q "PASSED.*2 tests" "$log" || { cat "$log"; fail "the VST3 checks did not both run"; }
