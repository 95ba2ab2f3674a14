#!/usr/bin/env bash
# Every check of the Windows build (tools/build-windows.sh), under Wine where it runs code:
#   resources    the version record, icon groups and manifest of Brontal.exe; only system DLLs
#                imported by the programs and the plug-in
#   tests        the engine suite and the VST3 hosted in the framework's plug-in host (ctest)
#   renders      brontal-render.exe against the Linux renderer
#   math         sinf, powf and expf of the Windows build against Linux's, bit for bit
#   standalone   the application's window, its settings file and state on Xvfb
#   asio         the application on the test ASIO driver: it plays like the renderer, follows the
#                driver's reset, buffer-size and rate requests, and survives a failing driver
# usage: run_wine_checks.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR
# LINUX_BUILD_DIR must hold brontal-render and the tests' settings_probe and math probe.
set -uo pipefail
here=$(dirname "$(realpath "$0")")
win=$(realpath "$1") linux=$(realpath "$2")
export WINEPREFIX=${WINEPREFIX:-$win/wine} WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

artefacts=$win/app/Brontal_artefacts/Release
app=$artefacts/Standalone/Brontal.exe
vst3=$artefacts/VST3/Brontal.vst3/Contents/x86_64-win/Brontal.vst3
render=$win/tools/brontal-render.exe

source "$here/../support/check_steps.sh"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$win/CMakeCache.txt")
check resources /usr/bin/python3 "$here/check_resources.py" "$version" "$app" "$render" "$vst3"
# The framework's message loop makes a window even in a console program: Wine needs a display.
check tests xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" ctest --test-dir "$win" --output-on-failure --timeout 900
check renders "$here/render_matches_linux.sh" "$linux/tools/brontal-render" "$render"
check math cmp <("$linux/tests/windows/brontal_math_probe") <(wine "$win/tests/windows/brontal_math_probe.exe" | tr -d '\r')
check standalone "$here/standalone_under_wine.sh" "$app" "$linux/tests/e2e/settings_probe" "$win/wine-checks/standalone.png"
# Its own scratch prefix: the driver stays out of the other checks' one.
if grep -q '^BRONTAL_ASIO:BOOL=ON' "$win/CMakeCache.txt"; then
    check asio env -u WINEPREFIX ASIO_CHECK_SCREENSHOTS="$win/wine-checks" "$here/asio_under_wine.sh" \
        "$app" "$render" "$win/tests/windows/BrontalTestAsio.dll" "$linux/tests/e2e/settings_probe"
else
    echo "== asio: not built (BRONTAL_ASIO=OFF)"
fi

checks_summary "Windows checks"
