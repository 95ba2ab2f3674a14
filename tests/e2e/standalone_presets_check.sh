#!/usr/bin/env bash
# The installed app on a first start, as a new user meets it: Options, "Load a saved state..."
# opens among the factory presets (a name typed in the dialog is the one in
# PREFIX/share/brontal/presets), the preset loads, and the settings saved at quit name that file
# and hold its rig.
#
#   standalone_presets_check.sh BUILD_DIR      (installs it into a scratch prefix)
#
# Exits 77 (skipped) when Xvfb, xdotool or python3 is missing.
set -uo pipefail
build=${1:?usage: standalone_presets_check.sh BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xdotool python3; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
display=":$((200 + ($$ + 250) % 500))"
Xvfb "$display" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
app=""
trap 'kill $app $xvfb 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
export DISPLAY=$display HOME=$work/home
mkdir -p "$HOME"
prefix="$work/a prefix"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install"; }
preset="$prefix/share/brontal/presets/Jazz Box.state"
[ -f "$preset" ] || fail "no $preset installed"
sleep 1

"$prefix/bin/brontal" >"$work/app.log" 2>&1 &
app=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Brontal$' 2>/dev/null | head -1)
[ -n "$window" ] || fail "no window within 30 s: $(tail -3 "$work/app.log")"
sleep 2
# The Options button at the title bar's left, then the menu's fourth row (after a separator).
xdotool mousemove --window "$window" 36 14 click 1
menu=$(timeout 10 xdotool search --sync --onlyvisible --name '^menu$' 2>/dev/null | head -1)
[ -n "$menu" ] || fail "the Options menu did not open"
sleep 1
xdotool mousemove --window "$menu" 80 67 click 1
dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^Load a saved state$' 2>/dev/null | head -1)
[ -n "$dialog" ] || fail "no \"Load a saved state\" dialog"
sleep 1
# The file name box sits above the buttons; a bare name is taken from the folder the dialog shows.
eval "$(xdotool getwindowgeometry --shell "$dialog")"
xdotool mousemove --window "$dialog" $((WIDTH / 2)) $((HEIGHT - 63)) click 1
sleep 0.5
xdotool type --delay 20 "Jazz Box.state"
xdotool key Return
sleep 2
# It stays open when no such file is in the folder it shows.
xdotool search --onlyvisible --name '^Load a saved state$' >/dev/null 2>&1 \
    && fail "the dialog found no 'Jazz Box.state' where it opened: not among the presets"

width=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
xdotool mousemove --window "$window" $((width - 20)) 14 click 1
for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
kill -0 "$app" 2>/dev/null && fail "still running 10 s after the close button"
app=""

settings=$HOME/.config/Brontal.settings
last=$(python3 - "$settings" <<'PY'
import sys, xml.etree.ElementTree as ET
for v in ET.parse(sys.argv[1]).getroot():
    if v.get("name") == "lastStateFile":
        print(v.get("val"))
PY
)
[ "$last" = "$preset" ] || fail "the dialog loaded '$last', not the installed preset $preset"
state=$(sed -n 's/.*name="filterState" val="\([^"]*\)".*/\1/p' "$settings")
drive=$(python3 "$here/../reliability/juce_base64.py" param "$state" drive)
clean=$(python3 "$here/../reliability/juce_base64.py" param "$state" clean)
[ "$drive" = 2.0 ] && [ "$clean" = 1.0 ] || fail "after loading Jazz Box the rig has drive $drive and clean $clean"
echo "first start: the Load dialog opened in $(dirname "$preset"); Jazz Box loaded (drive $drive, clean $clean)"
