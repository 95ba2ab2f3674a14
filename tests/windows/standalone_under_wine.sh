#!/usr/bin/env bash
# The Windows application under Wine on Xvfb: it starts and shows its window (a screenshot is
# kept for a person to look at), its close button writes the settings file into
# %APPDATA%\Brontal\ with the processor state, and the next start restores that state.
# usage: standalone_under_wine.sh BRONTAL_EXE SETTINGS_PROBE SCREENSHOT.png
# BRONTAL_EXE is a path on this machine or a Windows one in the prefix (C:\Program Files\...).
# SETTINGS_PROBE is the Linux build's tests/e2e/settings_probe (reads and edits "filterState").
# Uses $WINEPREFIX (made on first use).
set -euo pipefail
case $1 in
    [A-Za-z]:\\*) app=$1 ;; # an installed program, started from where it was installed
    *) app=$(realpath "$1") ;;
esac
probe=$2 screenshot=$3
: "${WINEPREFIX:?set WINEPREFIX to a scratch folder}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

work=$(mktemp -d)
display=:$((100 + $$ % 400))
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/app.log" ] && tail -20 "$work/app.log" >&2; exit 1; }
wait_for() { # seconds, command...
    local t=$1; shift
    for _ in $(seq $((t * 5))); do "$@" >/dev/null 2>&1 && return 0; sleep 0.2; done
    return 1
}

# Wine's sound driver talks to ALSA: a null device gives WASAPI and DirectSound one to open.
export HOME=$work/home
mkdir -p "$HOME"
echo 'pcm.!default { type null }' >"$HOME/.asoundrc"

# A Wine session still running in this prefix (an earlier check's) would keep its own display.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true

Xvfb "$display" -screen 0 1600x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 & pids+=($!)
export DISPLAY=$display
wait_for 10 xdpyinfo -display "$display" || true

appdata=$(wine cmd /c echo '%APPDATA%' 2>/dev/null | tr -d '\r')
settings_dir=$(winepath -u "$appdata\\Brontal" 2>/dev/null)
settings=$settings_dir/Brontal.settings
[ -n "$appdata" ] || fail "Wine reports no %APPDATA%"
rm -rf "$settings_dir"
echo "settings file expected at $appdata\\Brontal\\Brontal.settings"

start_app() {
    wine "$app" >"$work/app.log" 2>&1 &
    app_pid=$!
    wait_for 90 xdotool search --onlyvisible --name "^Brontal$" || { import -window root "$screenshot" 2>/dev/null; fail "no Brontal window"; }
    sleep 3 # first paint
}

close_app() {
    # Press the close button drawn at the right end of the window's title bar.
    local win
    win=$(xdotool search --onlyvisible --name "^Brontal$" | head -n1)
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool mousemove $((X + WIDTH - 12)) $((Y + 12)) click 1
    for _ in $(seq 150); do kill -0 "$app_pid" 2>/dev/null || return 0; sleep 0.2; done
    fail "the app did not quit after its close button"
}

start_app
win=$(xdotool search --onlyvisible --name "^Brontal$" | head -n1)
eval "$(xdotool getwindowgeometry --shell "$win")"
echo "window: ${WIDTH}x${HEIGHT} at ($X, $Y)"
[ "$WIDTH" -ge 400 ] && [ "$HEIGHT" -ge 200 ] || fail "window too small: ${WIDTH}x${HEIGHT}"
mkdir -p "$(dirname "$screenshot")"
import -window root "$screenshot"
# The amplifier face is a photograph with controls: a blank or one-colour window has no spread.
spread=$(convert "$screenshot" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" -colorspace Gray -format '%[fx:standard_deviation]' info:)
echo "screenshot: $screenshot (grey-level spread in the window $spread)"
awk -v s="$spread" 'BEGIN { exit !(s > 0.05) }' || fail "the window looks blank (spread $spread)"

close_app
[ -f "$settings" ] || fail "closing wrote no $settings"
grep -q 'name="filterState"' "$settings" || fail "no filterState in $settings"
drive=$("$probe" read "$settings" drive) || fail "filterState does not hold a readable state"
echo "settings written on close; stored drive $drive"

# The next start must load the stored state and write it back on close.
"$probe" set "$settings" drive 3.5
start_app
close_app
drive=$("$probe" read "$settings" drive)
[ "$drive" = 3.5 ] || fail "state not restored at the next start (drive $drive)"
echo "state restored at the next start (drive $drive)"
echo "PASS"
