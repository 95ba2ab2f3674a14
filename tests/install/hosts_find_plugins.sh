#!/bin/sh
# The plug-ins of an installed tree (PREFIX/lib/lv2, PREFIX/lib/vst3) used as hosts use them:
# lv2ls finds the LV2 plug-in there, and the VST3 loads and plays in the framework's host.
#   hosts_find_plugins.sh PREFIX PLUGIN_TEST_EXECUTABLE
set -eu
PREFIX=$1 PLUGIN_TESTS=$2
URI=https://brontal.invalid/plugins/brontal
fail() { echo "FAIL: $*" >&2; exit 1; }

found=$(LV2_PATH="$PREFIX/lib/lv2" lv2ls)
[ "$found" = "$URI" ] || fail "lv2ls with LV2_PATH on $PREFIX lists '$found', not $URI"

log=$(mktemp)
trap 'rm -f "$log"' EXIT
BRONTAL_VST3_BUNDLE="$PREFIX/lib/vst3/Brontal.vst3" "$PLUGIN_TESTS" \
    --gtest_filter='PluginValidation.Vst3LoadsReportsLatencyProcessesAndRestores' >"$log" 2>&1 \
    || { cat "$log"; fail "the VST3 under $PREFIX did not load and play"; }
