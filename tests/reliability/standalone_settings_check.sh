#!/usr/bin/env bash
# Starts the real standalone app under a private Xvfb and HOME with damaged settings files,
# closes it with its own close button, and checks that it started, quit cleanly and left a
# complete settings file with the state it should have kept.
#
#   standalone_settings_check.sh PATH/TO/Brontal
#
# Exits 77 (skipped) when Xvfb, xdotool or xmllint is missing.
set -uo pipefail

app=${1:?usage: standalone_settings_check.sh PATH/TO/Brontal}
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xdotool xmllint python3; do
    command -v "$tool" > /dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done

display=":$(( 200 + $$ % 500 ))"
Xvfb "$display" -screen 0 1600x1200x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
work=$(mktemp -d)
trap 'kill $xvfb 2> /dev/null; rm -rf "$work"' EXIT
export DISPLAY=$display
sleep 1

failures=0
fail() { echo "FAIL [$label]: $*"; failures=$((failures + 1)); }

b64() { python3 "$here/juce_base64.py" "$@"; }

# A state block (magic, length, XML, zero) holding the given drive value, Base64-encoded.
state_with_drive() {
    python3 - "$1" << 'PY'
import struct, sys
xml = ('<?xml version="1.0" encoding="UTF-8"?> <Parameters><PARAM id="drive" value="%s"/>'
       '<PARAM id="bass" value="2.0"/></Parameters>' % sys.argv[1]).encode()
sys.stdout.buffer.write(struct.pack('<II', 0x21324356, len(xml)) + xml + b'\0')
PY
}

settings_with_state() {
    printf '<?xml version="1.0" encoding="UTF-8"?>\n\n<PROPERTIES>\n  <VALUE name="filterState" val="%s"/>\n</PROPERTIES>\n' "$1"
}

# run CASE EXPECTED_DRIVE: HOME must be prepared; starts, closes, checks.
run() {
    local expected=$1 settings="$HOME/.config/Brontal.settings" pid window code
    # Under an address-space limit: a file that makes the app eat memory fails here, not the machine.
    ( ulimit -v 4000000; exec "$app" ) > "$HOME/app.log" 2>&1 &
    pid=$!
    window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Brontal$' 2> /dev/null | head -1)
    if [ -z "$window" ]; then
        fail "no window within 30 s"; kill -9 $pid 2> /dev/null; wait $pid 2> /dev/null; return
    fi
    sleep 2
    # The one message about an unreadable settings file: noted, then answered as a user would.
    local alert
    alert=$(xdotool search --onlyvisible --name '^Settings not loaded$' 2> /dev/null | head -1)
    : > "$HOME/windows.txt"
    if [ -n "$alert" ]; then
        echo "Settings not loaded" > "$HOME/windows.txt"
        xdotool key --window "$alert" Return 2> /dev/null
        sleep 1
    fi
    local width
    width=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
    xdotool mousemove --window "$window" $((width - 20)) 14 click 1
    for _ in $(seq 100); do kill -0 $pid 2> /dev/null || break; sleep 0.1; done
    if kill -0 $pid 2> /dev/null; then
        fail "still running 10 s after the close button"; kill -9 $pid; wait $pid 2> /dev/null; return
    fi
    wait $pid; code=$?
    [ $code -eq 0 ] || fail "exit code $code: $(tail -3 "$HOME/app.log")"
    [ -z "$expected" ] && return

    xmllint --noout "$settings" 2> /dev/null || fail "settings file is not complete XML"
    local state
    state=$(sed -n 's/.*name="filterState" val="\([^"]*\)".*/\1/p' "$settings")
    [ -n "$state" ] || { fail "no filterState saved"; return; }
    local drive
    drive=$(b64 param "$state" drive 2> /dev/null)
    [ "$drive" = "$expected" ] || fail "drive is '$drive', expected $expected"
    leftovers=$(find "$HOME/.config" -name '*temp*' | wc -l)
    [ "$leftovers" -eq 0 ] || fail "temporary files left in ~/.config"
}

new_home() {
    export HOME="$work/$1"
    mkdir -p "$HOME/.config"
    label=$1
}

state_file="$work/state.bin"

new_home no-settings-file
run 10.0

new_home good-state
state_with_drive 3.5 > "$state_file"
settings_with_state "$(b64 encode "$state_file")" > "$HOME/.config/Brontal.settings"
run 3.5

new_home truncated-settings
settings_with_state "$(b64 encode "$state_file")" > "$work/full"
head -c $(( $(stat -c %s "$work/full") / 2 )) "$work/full" > "$HOME/.config/Brontal.settings"
run 10.0

new_home binary-garbage-settings
head -c 4096 /dev/urandom > "$HOME/.config/Brontal.settings"
run 10.0

new_home empty-settings
: > "$HOME/.config/Brontal.settings"
run 10.0

new_home filterState-not-base64
settings_with_state '!!! not the framework encoding !!!' > "$HOME/.config/Brontal.settings"
run 10.0

new_home filterState-random-bytes
head -c 700 /dev/urandom > "$work/random.bin"
settings_with_state "$(b64 encode "$work/random.bin")" > "$HOME/.config/Brontal.settings"
run 10.0

new_home filterState-truncated-block
state_with_drive 3.5 | head -c 40 > "$work/cut.bin"
settings_with_state "$(b64 encode "$work/cut.bin")" > "$HOME/.config/Brontal.settings"
run 10.0

new_home filterState-nan-drive
state_with_drive nan > "$work/nan.bin"
settings_with_state "$(b64 encode "$work/nan.bin")" > "$HOME/.config/Brontal.settings"
run 10.0

# These two used to crash or hang the framework's settings reader; the file is kept aside.
new_home settings-not-utf8
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES>\n  <VALUE name="windowX" val="12\xc0"/>\n</PROPERTIES>\n' \
    > "$HOME/.config/Brontal.settings"
run 10.0
[ -f "$HOME/.config/Brontal.settings.unreadable" ] || fail "the unreadable file was not kept aside"

new_home settings-parser-loop
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES><?x?>text</PROPERTIES>\n' > "$HOME/.config/Brontal.settings"
run 10.0
[ -f "$HOME/.config/Brontal.settings.unreadable" ] || fail "the unreadable file was not kept aside"

# Files that crashed, hung or ate memory at every start: each is kept aside byte for byte, the
# app starts with defaults and says so once.
kept_aside() {
    local original=$1
    cmp -s "$original" "$HOME/.config/Brontal.settings.unreadable" || fail "the unreadable file was not kept whole"
    grep -q "Settings not loaded" "$HOME/windows.txt" 2> /dev/null || fail "the user was not told"
}
hostile_settings() {
    python3 - "$1" "$2" << 'PY'
import sys
kind, out = sys.argv[1], sys.argv[2]
head = '<?xml version="1.0" encoding="UTF-8"?>\n'
if kind == 'entity':
    text = head + '<!DOCTYPE PROPERTIES [<!ENTITY a "x&a;">]><PROPERTIES><VALUE name="windowX" val="&a;"/></PROPERTIES>\n'
elif kind == 'nesting':
    text = head + '<PROPERTIES>' + '<a>' * 40000 + '</PROPERTIES>\n'
elif kind == 'keys':
    text = head + '<PROPERTIES>\n' + ''.join('  <VALUE name="k%d" val="1"/>\n' % i for i in range(80000)) + '</PROPERTIES>\n'
elif kind == 'base64-size':
    text = head + '<PROPERTIES>\n  <VALUE name="filterState" val="-1.' + 'A' * 100 + '"/>\n</PROPERTIES>\n'
open(out, 'w').write(text)
PY
}
for kind in entity nesting keys base64-size; do
    new_home "settings-$kind"
    hostile_settings "$kind" "$work/$kind.settings"
    cp "$work/$kind.settings" "$HOME/.config/Brontal.settings"
    run 10.0
    kept_aside "$work/$kind.settings"
done

new_home settings-fifo
mkfifo "$HOME/.config/Brontal.settings"
run 10.0
[ -p "$HOME/.config/Brontal.settings.unreadable" ] || fail "the FIFO was not kept aside"

new_home settings-link-to-dev-zero
ln -s /dev/zero "$HOME/.config/Brontal.settings"
run 10.0
[ -L "$HOME/.config/Brontal.settings.unreadable" ] || fail "the link was not kept aside"

# A dotfiles set-up: the link stays a link, and the file it names keeps its mode.
new_home settings-link-to-dotfiles
mkdir -p "$HOME/dotfiles"
state_with_drive 3.5 > "$state_file"
settings_with_state "$(b64 encode "$state_file")" > "$HOME/dotfiles/Brontal.settings"
chmod 600 "$HOME/dotfiles/Brontal.settings"
ln -s ../dotfiles/Brontal.settings "$HOME/.config/Brontal.settings"
run 3.5
[ -L "$HOME/.config/Brontal.settings" ] || fail "the link was replaced by a file"
[ "$(stat -c %a "$HOME/dotfiles/Brontal.settings")" = 600 ] || fail "mode is $(stat -c %a "$HOME/dotfiles/Brontal.settings"), not 600"

new_home settings-path-is-a-directory
mkdir "$HOME/.config/Brontal.settings"
run ""
[ -d "$HOME/.config/Brontal.settings" ] || fail "the directory was replaced"

if [ $failures -gt 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all standalone settings cases passed"
