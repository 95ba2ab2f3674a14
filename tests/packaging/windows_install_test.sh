#!/usr/bin/env bash
# The Windows packages used as a user would, under Wine in a new scratch prefix:
#   the installer, silent: every file in the 64-bit Program Files and Common Files folders, the
#     Start-menu shortcut, the Uninstall key in the 64-bit registry view; the installed app
#     starts from there and keeps its settings in %APPDATA%\Brontal; hosts load the VST3 from
#     Common Files; a second install over the first (an update) repairs and replaces; the silent
#     uninstaller removes all of it but the user's settings;
#   the zip, unpacked into a folder with a space in its name: the app starts, the renderer runs;
#   both apps find the test ASIO driver registered in the prefix and play through it.
# usage: windows_install_test.sh SETUP_EXE ZIP WINDOWS_BUILD_DIR LINUX_BUILD_DIR
# LINUX_BUILD_DIR holds tests/e2e/settings_probe. Screenshots and logs are kept in
# WINDOWS_BUILD_DIR/packaging-checks/.
set -Eeuo pipefail
# Anything else that stops the script says where, in one line (once, not again from a subshell).
trap '[ "$BASH_SUBSHELL" -gt 0 ] || echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR
[ $# -eq 4 ] || { echo "usage: windows_install_test.sh SETUP_EXE ZIP WINDOWS_BUILD_DIR LINUX_BUILD_DIR" >&2; exit 2; }
setup=$(realpath "$1") zip=$(realpath "$2") win=$(realpath "$3") linux=$(realpath "$4")
here=$(dirname "$(realpath "$0")")
standalone=$here/../windows/standalone_under_wine.sh
asio=$here/../windows/asio_under_wine.sh
probe=$linux/tests/e2e/settings_probe
test_asio=$win/tests/windows/BrontalTestAsio.dll
logs=$win/packaging-checks

fail() { echo "FAIL: $*" >&2; exit 1; }
for f in "$setup" "$zip" "$probe" "$test_asio" "$win/CMakeCache.txt"; do [ -f "$f" ] || fail "missing $f"; done
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$win/CMakeCache.txt")
artefacts=$win/app/Brontal_artefacts/Release
built_app=$artefacts/Standalone/Brontal.exe built_vst3=$artefacts/VST3/Brontal.vst3
built_render=$win/tools/brontal-render.exe
plugin_tests=$win/tests/plugins/brontal_plugin_tests.exe

scratch=$(mktemp -d)
export WINEPREFIX=$scratch/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine turns Start-menu shortcuts into desktop entries under $HOME: keep them in the scratch folder.
export HOME=$scratch/home
mkdir -p "$HOME"
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
mkdir -p "$logs"
rm -f "$logs"/*.log

step() { # name, command...: runs it and prints its time
    local name=$1 start=$SECONDS; shift
    echo "== $name"
    "$@"
    echo "== $name: passed ($((SECONDS - start)) s)"
}
# Runs a Windows program to its end (an NSIS uninstaller hands over to a copy of itself and
# returns at once: wineserver -w waits for that copy too).
run_wine() { # log, program, arguments...
    local log=$logs/$1 status=0; shift
    wine "$@" >>"$log" 2>&1 || status=$?
    wineserver -w
    return "$status"
}
unix_path() { winepath -u "$1" 2>/dev/null; }
win_env() { wine cmd /c echo "%$1%" 2>/dev/null | tr -d '\r'; }

prefix() {
    wineboot -i >"$logs/wineboot.log" 2>&1 || fail "wineboot could not make a prefix (see $logs/wineboot.log)"
    wineserver -w
    program_files=$(win_env ProgramW6432) common_files=$(win_env CommonProgramW6432)
    program_data=$(win_env ProgramData) appdata=$(win_env APPDATA)
    [ -n "$program_files" ] && [ -n "$common_files" ] && [ -n "$appdata" ] || fail "Wine reports no Program Files, Common Files or APPDATA"
    install_dir="$program_files\\Brontal"
    vst3_dir="$common_files\\VST3\\Brontal.vst3"
    vst3_presets="$program_data\\VST3 Presets\\Brontal Audio\\Brontal"
    shortcut="$program_data\\Microsoft\\Windows\\Start Menu\\Programs\\Brontal.lnk"
    key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Brontal'
    settings="$appdata\\Brontal\\Brontal.settings"
    echo "prefix $WINEPREFIX: programs in $install_dir, VST3 in $vst3_dir"
}

# The installer itself: a 64-bit program carrying the product's version.
installer_binary() {
    local report
    report=$(/usr/bin/python3 - "$setup" "$version" <<'EOF'
import sys, pefile
pe = pefile.PE(sys.argv[1])
if pe.FILE_HEADER.Machine != pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_AMD64"]:
    sys.exit("not an x86-64 program (machine 0x%x)" % pe.FILE_HEADER.Machine)
strings = {k.decode(): v.decode() for info in getattr(pe, "FileInfo", []) for block in info
           for table in getattr(block, "StringTable", []) for k, v in table.entries.items()}
fixed = pe.VS_FIXEDFILEINFO[0]
numeric = "%d.%d.%d.%d" % (fixed.ProductVersionMS >> 16, fixed.ProductVersionMS & 0xffff,
                           fixed.ProductVersionLS >> 16, fixed.ProductVersionLS & 0xffff)
want = {"ProductName": "Brontal", "ProductVersion": sys.argv[2], "CompanyName": "Brontal Audio"}
wrong = {k: strings.get(k) for k, v in want.items() if strings.get(k) != v}
if wrong or numeric != sys.argv[2] + ".0":
    sys.exit("version record: %s, numeric %s" % (wrong, numeric))
print("x86-64, ProductVersion %s (%s), %s" % (strings["ProductVersion"], numeric, strings["CompanyName"]))
EOF
    ) || fail "the installer: $report"
    echo "$report"
}

install() { # log name
    local status=0
    run_wine "$1" "$setup" /S || status=$?
    [ "$status" -eq 0 ] || fail "the silent install exited with $status (see $logs/$1)"
}

# Every file where it belongs, the same bytes as built, nothing in the 32-bit folders.
# The notices have a section, titled by its name, for everything linked into the programs.
check_notices() { # file
    local lib
    [ -f "$1" ] || fail "no $(basename "$1")"
    for lib in JUCE libogg libvorbis flac libpng1.6 libjpeg-turbo fftw3 glibc zlib MinGW-w64; do
        grep -q "^$lib " "$1" || fail "$(basename "$1") has no notice for $lib"
    done
}

check_files() {
    local dir vst3
    dir=$(unix_path "$install_dir") vst3=$(unix_path "$vst3_dir")
    cmp -s "$built_app" "$dir/Brontal.exe" || fail "$install_dir\\Brontal.exe is missing or not the built one"
    cmp -s "$built_render" "$dir/brontal-render.exe" || fail "$install_dir\\brontal-render.exe is missing or not the built one"
    diff -q <(tr -d '\r' <"$here/../../COPYING") <(tr -d '\r' <"$dir/COPYING.txt") >/dev/null 2>&1 || fail "$install_dir\\COPYING.txt is missing or not the licence"
    check_notices "$dir/THIRD-PARTY-NOTICES.txt"
    [ -f "$dir/uninstall.exe" ] || fail "no $install_dir\\uninstall.exe"
    diff -r "$built_vst3" "$vst3" >/dev/null || fail "$vst3_dir differs from the built bundle: $(diff -rq "$built_vst3" "$vst3" | head -1)"
    diff -r "$win/presets/states" "$dir/presets" >/dev/null || fail "$install_dir\\presets is not the built presets"
    diff -r "$win/presets/vst3" "$(unix_path "$vst3_presets")" >/dev/null || fail "$vst3_presets is not the built presets"
    local x86=$WINEPREFIX/drive_c/"Program Files (x86)"
    [ ! -e "$x86/Brontal" ] && [ ! -e "$x86/Common Files/VST3/Brontal.vst3" ] || fail "files went into Program Files (x86)"
    # The shortcut starts the installed program and shows its icon.
    local lnk
    lnk=$(unix_path "$shortcut")
    [ -f "$lnk" ] || fail "no Start-menu shortcut $shortcut"
    local report
    report=$(/usr/bin/python3 - "$lnk" "$install_dir\\Brontal.exe" <<'EOF'
import struct, sys
data, exe = open(sys.argv[1], "rb").read(), sys.argv[2]
flags, icon_index = struct.unpack_from("<I", data, 0x14)[0], struct.unpack_from("<i", data, 0x38)[0]
at = 0x4C
if flags & 0x01:  # the target's item list comes first
    at += 2 + struct.unpack_from("<H", data, at)[0]
if not flags & 0x02:
    sys.exit("no link information (the target's path)")
base = at + struct.unpack_from("<I", data, at + 16)[0]
target = data[base:data.index(b"\0", base)].decode("latin-1")
if target != exe:
    sys.exit("the target is %r" % target)
if not flags & 0x40 or icon_index != 0 or exe.encode("utf-16-le") not in data[base:]:
    sys.exit("the icon is not %s,0 (flags 0x%x, index %d)" % (exe, flags, icon_index))
print("shortcut: target %s, icon %s,%d" % (target, exe, icon_index))
EOF
    ) || fail "the Start-menu shortcut: $report"
    echo "$report"
    echo "installed: $(cd "$dir" && ls | tr '\n' ' ')and $(find "$vst3" -type f | wc -l) files in the VST3 bundle"
}

declare -A values
read_key() {
    values=()
    local out name type value
    out=$(wine reg query "$key" /reg:64 2>/dev/null | tr -d '\r') || return 1
    while IFS=$'\t' read -r name type value; do values[$name]="$type $value"; done \
        < <(sed -n 's/^    \([^ ].*[^ ]\)    \(REG_[A-Z_]*\)    \(.*\)$/\1\t\2\t\3/p' <<<"$out")
}

check_key() {
    read_key || fail "no $key in the 64-bit registry view"
    local dir size_kb name want
    dir=$(unix_path "$install_dir")
    for name in DisplayName DisplayVersion Publisher DisplayIcon UninstallString QuietUninstallString EstimatedSize; do
        echo "  $name = ${values[$name]:-(missing)}"
    done
    while IFS='|' read -r name want; do
        [ "${values[$name]:-}" = "$want" ] || fail "$key $name is '${values[$name]:-}', not '$want'"
    done <<EOF
DisplayName|REG_SZ Brontal
DisplayVersion|REG_SZ $version
Publisher|REG_SZ Brontal Audio
DisplayIcon|REG_SZ $install_dir\\Brontal.exe,0
UninstallString|REG_SZ "$install_dir\\uninstall.exe"
QuietUninstallString|REG_SZ "$install_dir\\uninstall.exe" /S
EOF
    # EstimatedSize: what the install takes, in KB (rounded per folder, as the installer adds them).
    size_kb=0
    local folder
    for folder in "$dir" "$(unix_path "$vst3_dir")" "$(unix_path "$vst3_presets")"; do
        size_kb=$((size_kb + $(find "$folder" -type f -printf '%s\n' | awk '{ bytes += $1 } END { print int(bytes / 1024) }')))
    done
    local estimated=${values[EstimatedSize]#REG_DWORD }
    [[ ${values[EstimatedSize]:-} == "REG_DWORD "* ]] || fail "EstimatedSize is not a DWORD: '${values[EstimatedSize]:-}'"
    estimated=$((estimated))
    [ "$estimated" -ge "$size_kb" ] && [ "$estimated" -le $((size_kb + 16)) ] || fail "EstimatedSize $estimated KB, the files take $size_kb KB"
    if wine reg query "$key" /reg:32 >/dev/null 2>&1; then fail "the Uninstall key is in the 32-bit registry view too"; fi
}

installed_app() {
    "$standalone" "$install_dir\\Brontal.exe" "$probe" "$logs/installed.png" >"$logs/installed-app.log" 2>&1 \
        || fail "the installed app: $(grep -m1 FAIL "$logs/installed-app.log" || tail -1 "$logs/installed-app.log")"
    grep -E '^(window|screenshot|state restored)' "$logs/installed-app.log"
    [ -f "$(unix_path "$settings")" ] || fail "no $settings after the app ran"
    settings_sum=$(sha256sum <"$(unix_path "$settings")")
}

# The test ASIO driver registered in this prefix: the app finds it on its first start and plays
# through it. The user's settings are put back as they were for the steps after.
on_asio() { # app, log name
    local kept=$scratch/settings-before
    cp "$(unix_path "$settings")" "$kept"
    "$asio" "$1" "$built_render" "$test_asio" "$probe" first-start plays >"$logs/$2.log" 2>&1 \
        || fail "$1 on ASIO: $(grep -m1 FAIL "$logs/$2.log" || tail -1 "$logs/$2.log")"
    grep -E '^(first start|default settings)' "$logs/$2.log"
    cp "$kept" "$(unix_path "$settings")"
}

# The framework's VST3 host on Windows opens the module inside the bundle folder.
installed_vst3() {
    local module="$vst3_dir\\Contents\\x86_64-win\\Brontal.vst3"
    BRONTAL_VST3_BUNDLE=$module BRONTAL_VST3_PRESETS=$vst3_presets xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" \
        wine "$plugin_tests" \
        --gtest_filter='PluginValidation.Vst3LoadsReportsLatencyProcessesAndRestores:PluginValidation.Vst3PresetFilesSetEveryParameterThroughTheFrameworksReader' \
        >"$logs/installed-vst3.log" 2>&1 || fail "the installed VST3 or its presets did not load (see $logs/installed-vst3.log)"
    wineserver -w
    grep -q '\[  PASSED  \] 2 tests' "$logs/installed-vst3.log" || fail "the plug-in tests did not both run (see $logs/installed-vst3.log)"
    echo "loaded and played $module, read every preset in $vst3_presets into it"
}

# An earlier install, as an update finds it: a changed program, a file of another version in
# the bundle, another version and a value of its own in the key. The update must mend it all.
update() {
    local dir vst3
    dir=$(unix_path "$install_dir") vst3=$(unix_path "$vst3_dir")
    printf 'old' >"$dir/Brontal.exe"
    printf 'old' >"$vst3/Contents/x86_64-win/Brontal-0.9.dll"
    wine reg add "$key" /v DisplayVersion /d 0.9.0 /f /reg:64 >/dev/null 2>&1
    wine reg add "$key" /v OldValue /d stale /f /reg:64 >/dev/null 2>&1
    read_key && [ "${values[DisplayVersion]}" = "REG_SZ 0.9.0" ] || fail "could not stage an earlier install's key"
    install update.log
    [ ! -e "$vst3/Contents/x86_64-win/Brontal-0.9.dll" ] || fail "the update left an earlier version's file in the VST3 bundle"
    check_files
    check_key
    [ -z "${values[OldValue]:-}" ] || fail "the update kept a value of the earlier install's key"
    [ "$(sha256sum <"$(unix_path "$settings")")" = "$settings_sum" ] || fail "the update changed the user's settings"
}

uninstall() {
    local status=0 dir
    dir=$(unix_path "$install_dir")
    # A preset the user saved among the factory ones.
    local presets mine
    presets=$(unix_path "$vst3_presets") || true
    [ -d "$presets" ] || fail "no $vst3_presets before the uninstall"
    mine="$presets/My Rig.vstpreset"
    printf 'mine' >"$mine"
    run_wine uninstall.log "$install_dir\\uninstall.exe" /S || status=$?
    [ "$status" -eq 0 ] || fail "the silent uninstall exited with $status"
    [ ! -e "$dir" ] || fail "$install_dir is still there: $(ls "$dir")"
    [ ! -e "$(unix_path "$vst3_dir")" ] || fail "$vst3_dir is still there"
    [ "$(ls "$presets")" = "My Rig.vstpreset" ] && [ "$(cat "$mine")" = mine ] \
        || fail "$vst3_presets holds '$(ls "$presets" | tr '\n' ' ')', not only the user's preset"
    [ ! -e "$(unix_path "$shortcut")" ] || fail "the Start-menu shortcut is still there"
    if read_key; then fail "$key is still there"; fi
    [ "$(sha256sum <"$(unix_path "$settings")" 2>/dev/null)" = "$settings_sum" ] || fail "the uninstall removed or changed $settings"
    echo "removed; $settings and the user's preset kept"
}

portable() {
    local names top=Brontal-$version-win64
    names=$(unzip -Z1 "$zip" | LC_ALL=C sort | grep -v '/$')
    [ "$names" = "$( (printf '%s\n' Brontal.exe brontal-render.exe COPYING.txt README.txt THIRD-PARTY-NOTICES.txt
                      (cd "$win/presets/states" && ls) | sed 's|^|presets/|'
                      (cd "$win/presets/vst3" && ls) | sed 's|^|VST3 Presets/Brontal Audio/Brontal/|'
                      cd "$built_vst3/.." && find Brontal.vst3 -type f) | sed "s|^|$top/|" | LC_ALL=C sort)" ] \
        || fail "the zip holds: $(tr '\n' ' ' <<<"$names")"
    local folder="C:\\Portable apps" dest
    dest=$WINEPREFIX/drive_c/"Portable apps"
    mkdir -p "$dest"
    unzip -q "$zip" -d "$dest" || fail "could not unzip $zip"
    cmp -s "$built_app" "$dest/$top/Brontal.exe" && cmp -s "$built_render" "$dest/$top/brontal-render.exe" \
        && diff -r "$built_vst3" "$dest/$top/Brontal.vst3" >/dev/null || fail "the zip's programs are not the built ones"
    check_notices "$dest/$top/THIRD-PARTY-NOTICES.txt"
    grep -q "C:\\\\Program Files\\\\Common Files\\\\VST3" "$dest/$top/README.txt" || fail "README.txt does not say where the VST3 goes"
    grep -q 'Documents\\VST3 Presets\\Brontal Audio\\Brontal' "$dest/$top/README.txt" || fail "README.txt does not say where the VST3 presets go"
    "$standalone" "$folder\\$top\\Brontal.exe" "$probe" "$logs/portable.png" >"$logs/portable-app.log" 2>&1 \
        || fail "the app from the zip: $(grep -m1 FAIL "$logs/portable-app.log" || tail -1 "$logs/portable-app.log")"
    grep -E '^(window|state restored)' "$logs/portable-app.log"
    on_asio "$folder\\$top\\Brontal.exe" portable-asio
    local printed
    printed=$(wine "$folder\\$top\\brontal-render.exe" --version 2>/dev/null | tr -d '\r') || fail "brontal-render.exe --version failed"
    [ "$printed" = "brontal-render $version" ] || fail "brontal-render.exe --version printed '$printed'"
    echo "$folder\\$top\\brontal-render.exe --version: $printed"
}

started=$SECONDS
step "a new Wine prefix" prefix
step "the installer is a 64-bit program with the version $version" installer_binary
step "silent install" install install.log
step "files in the 64-bit folders, the presets, the shortcut" check_files
step "the Uninstall key (64-bit view)" check_key
step "the installed app: window, settings in %APPDATA%\\Brontal" installed_app
step "the installed app on an ASIO driver" on_asio "$install_dir\\Brontal.exe" installed-asio
step "the installed VST3 and its presets in the framework's plug-in host" installed_vst3
step "an update over the first install" update
step "silent uninstall" uninstall
step "the zip in a folder with a space in its name" portable
echo "Windows packages checked in $((SECONDS - started)) s"
