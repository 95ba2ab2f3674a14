#!/usr/bin/env bash
# Every release file installed and used the way a user would (tools/package.sh makes them):
#   deb        the Debian package in a clean Debian 12 root (needs root: chroot)
#   windows    the installer and the portable zip under Wine, in a scratch prefix
#   tarball    the portable Linux archive, unpacked and used from there
# usage: run_package_checks.sh DIST_DIR LINUX_BUILD_DIR WINDOWS_BUILD_DIR
set -uo pipefail
here=$(dirname "$(realpath "$0")")
dist=$(realpath "$1") linux=$(realpath "$2") win=$(realpath "$3")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$linux/CMakeCache.txt")

source "$here/../support/check_steps.sh"

(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || { echo "FAIL: SHA256SUMS does not match $dist"; exit 1; }
check deb "$here/deb_install_test.sh" "$dist/brontal_${version}_amd64.deb" "$linux/tests/plugins/brontal_plugin_tests"
check windows "$here/windows_install_test.sh" "$dist/Brontal-$version-setup.exe" "$dist/Brontal-$version-win64.zip" "$win" "$linux"
check tarball sh "$here/tarball_test.sh" "$dist/brontal-$version-linux-x86_64.tar.gz" "$linux/tests/plugins/brontal_plugin_tests"

checks_summary "Package checks"
