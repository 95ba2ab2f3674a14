#!/usr/bin/env bash
# Every release file installed and used the way a user would (tools/package.sh makes them):
#   deb        the Debian package in a clean Debian 12 root (needs root: chroot)
#   windows    the installer and the portable zip under Wine, in a scratch prefix
#   tarball    the portable Linux archive, unpacked and used from there
#   tarball-minimal-root   the same archive in a clean root with only a desktop's base (needs root)
# The two clean-root checks copy one root made here once.
# usage: run_package_checks.sh DIST_DIR LINUX_BUILD_DIR WINDOWS_BUILD_DIR PORTABLE_BUILD_DIR
set -uo pipefail
[ $# -eq 4 ] || { echo "usage: run_package_checks.sh DIST_DIR LINUX_BUILD_DIR WINDOWS_BUILD_DIR PORTABLE_BUILD_DIR" >&2; exit 2; }
here=$(dirname "$(realpath "$0")")
dist=$(realpath "$1") linux=$(realpath "$2") win=$(realpath "$3") portable=$(realpath "$4")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$linux/CMakeCache.txt")

source "$here/../support/check_steps.sh"
source "$here/../../tools/clean-root.sh"

template=$(mktemp -d /var/tmp/brontal-clean-root.XXXXXX)/root
trap 'clean_root_remove "$template"; rmdir "$(dirname "$template")"' EXIT
started=$SECONDS
if clean_root_make "$template" >"$template.log" 2>&1 && clean_root_run "$template" apt-get update -q >>"$template.log" 2>&1; then
    export BRONTAL_CLEAN_ROOT_TEMPLATE=$template
    echo "clean root for the checks made in $((SECONDS - started)) s"
else
    echo "no shared clean root (each check makes its own): $(tail -n 1 "$template.log")"
fi
rm -f "$template.log"

(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || { echo "FAIL: SHA256SUMS does not match $dist"; exit 1; }
check deb "$here/deb_install_test.sh" "$dist/brontal_${version}_amd64.deb" "$linux/tests/plugins/brontal_plugin_tests"
check windows "$here/windows_install_test.sh" "$dist/Brontal-$version-setup.exe" "$dist/Brontal-$version-win64.zip" "$win" "$linux"
check tarball sh "$here/tarball_test.sh" "$dist/brontal-$version-linux-x86_64.tar.gz" "$linux/tests/plugins/brontal_plugin_tests"
check tarball-minimal-root "$here/tarball_root_test.sh" "$dist/brontal-$version-linux-x86_64.tar.gz" "$portable/tests/plugins/brontal_plugin_tests"

checks_summary "Package checks"
