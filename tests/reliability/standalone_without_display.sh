#!/bin/sh
# The app started where there is no display (a text console, ssh without X forwarding): one
# line saying why, a non-zero exit, no crash, and the settings file left as it was.
#   standalone_without_display.sh BRONTAL_EXECUTABLE
set -eu
app=$1
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -p "$home/.config"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES><VALUE name="windowX" val="10"/></PROPERTIES>\n' >"$home/.config/Brontal.settings"
cp "$home/.config/Brontal.settings" "$home/before"

# With DISPLAY unset the framework tries :0, where another test's Xvfb may be running: name a
# display nobody serves instead, which is what an unset or stale DISPLAY comes to.
n=4000
while [ -e "/tmp/.X11-unix/X$n" ]; do n=$((n + 1)); done

status=0
env -u WAYLAND_DISPLAY DISPLAY=":$n" HOME="$home" timeout 60 "$app" >"$home/out" 2>&1 </dev/null || status=$?
[ "$status" -eq 1 ] || { cat "$home/out"; echo "FAIL: exit status $status, expected 1 (124 is a hang, 139 a crash)"; exit 1; }
grep -q '^Brontal: no display' "$home/out" || { cat "$home/out"; echo "FAIL: no line saying there is no display"; exit 1; }
cmp -s "$home/before" "$home/.config/Brontal.settings" || { echo "FAIL: the settings file changed"; exit 1; }
echo "PASS"
