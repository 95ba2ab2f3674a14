#!/usr/bin/env bash
# Which audio device a first start (no settings file) opens, and what the settings window says
# when there is none. A stand-in ALSA device (a null PCM in ~/.asoundrc, listed as a sound card
# is) stands for a machine's card:
# - ALSA device and a JACK server: the app plays through JACK (the framework alone takes ALSA);
# - ALSA device, no server: the stand-in opens (so the framework does list it), and the
#   Audio/MIDI settings window shows no notice;
# - nothing at all: that window shows why, in its notice colour. Screenshots are kept when KEEP_SCREENSHOTS names a folder.
# usage: first_start_devices_test.sh APP
set -euo pipefail
app=$1

source "$(dirname "$0")/../support/headless_jack.sh"
settings=$HOME/.config/Brontal.settings

fail() { echo "FAIL: $*" >&2; [ -f "$work/app.log" ] && cat "$work/app.log" >&2; exit 1; }

headless_jack_start brontal_devices 256
server=$JACK_DEFAULT_SERVER

stand_in_alsa() {
    cat > "$HOME/.asoundrc" <<'EOF'
pcm.standin {
    type null
    hint { show on description "Stand-in card" }
}
EOF
}

start_app() { # started once its window shows
    "$app" > "$work/app.log" 2>&1 &
    app_pid=$!
    keep_pid "$app_pid"
    wait_for 20 xdotool search --onlyvisible --name "^Brontal$" || fail "no Brontal window"
    sleep 1
}

close_app() {
    local win
    win=$(xdotool search --onlyvisible --name "^Brontal$" | head -n1)
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool mousemove $((X + WIDTH - 12)) $((Y + 12)) click 1
    for _ in $(seq 100); do kill -0 "$app_pid" 2>/dev/null || return 0; sleep 0.1; done
    fail "the app did not quit after its close button"
}

saved_device_type() { grep -o 'deviceType="[^"]*' "$settings" | sed 's/.*"//'; }

# Orange pixels in the settings window: the notice's text.
notice_pixels() { # screenshot file
    local win
    wait_for 10 xdotool search --onlyvisible --name "Audio/MIDI Settings" || fail "no settings window"
    sleep 1
    win=$(xdotool search --onlyvisible --name "Audio/MIDI Settings" | head -n1)
    import -window "$win" "$1"
    [ -n "${KEEP_SCREENSHOTS:-}" ] && cp "$1" "$KEEP_SCREENSHOTS"/
    convert "$1" -fuzz 15% -fill black +opaque "#ffa500" -fill white +opaque black -format "%[fx:round(mean*w*h)]" info:
}

open_settings() { # the Options button, then its first item
    local win
    win=$(xdotool search --onlyvisible --name "^Brontal$" | head -n1)
    eval "$(xdotool getwindowgeometry --shell "$win")"
    xdotool mousemove $((X + 37)) $((Y + 14)) click 1
    sleep 1
    xdotool mousemove $((X + 110)) $((Y + 24)) click 1
}

new_account() { rm -rf "$HOME"; mkdir -p "$HOME"; }

# A card and a server: JACK.
new_account; stand_in_alsa
export JACK_DEFAULT_SERVER=$server
start_app
wait_for 20 sh -c 'jack_lsp | grep -q "^Brontal:out_1"' || fail "a first start with a JACK server running did not use it"
close_app
[ "$(saved_device_type)" = JACK ] || fail "saved device type '$(saved_device_type)', expected JACK"

# A card, no server: a device is open, so the settings window shows no notice; JACK has no
# server, so it is ALSA's stand-in. (The dialog is modal: the app is stopped, not closed.)
new_account; stand_in_alsa
export JACK_DEFAULT_SERVER=${server}_absent
start_app
open_settings
with_device=$(notice_pixels "$work/settings-alsa.png")
echo "settings window with the stand-in ALSA device: $with_device notice pixels"
[ "$with_device" -lt 20 ] || fail "a notice shows while the stand-in ALSA device is open"
kill "$app_pid"; wait "$app_pid" 2>/dev/null || true

# Nothing: the settings window says why.
new_account
start_app
open_settings
without=$(notice_pixels "$work/settings-none.png")
echo "settings window with no device: $without notice pixels"
[ "$without" -gt 500 ] || fail "the settings window says nothing when there is no device"
if [ -n "${KEEP_SCREENSHOTS:-}" ]; then cp "$work"/settings-*.png "$KEEP_SCREENSHOTS"/; fi
echo "PASS"
