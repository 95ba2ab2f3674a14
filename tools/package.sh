#!/usr/bin/env bash
# Makes the release files in dist/, building what is missing first:
#   brontal_<version>_amd64.deb             Debian 12 package (tools/package-deb.sh)
#   Brontal-<version>-setup.exe             Windows installer (tools/package-windows.sh)
#   Brontal-<version>-win64.zip             portable Windows programs and VST3
#   brontal-<version>-linux-x86_64.tar.gz   portable Linux programs and plug-ins (tools/package-tarball.sh)
#   SHA256SUMS
# The version is the project's (the top CMakeLists.txt).
#
#   tools/package.sh [OUT_DIR]     sets up, builds and packages the current sources (OUT_DIR
#                                  default dist; $BRONTAL_BUILD, $BRONTAL_WINDOWS_BUILD and
#                                  $BRONTAL_PORTABLE_BUILD name the build folders, default build,
#                                  build-win and build-portable: tools/build-portable.sh)
#   tools/package.sh OUT_DIR BUILD_DIR WINDOWS_BUILD_DIR PORTABLE_BUILD_DIR
#                                  packages those builds as they are, building nothing
#                                  (tools/run-tests.sh passes the builds it has just tested)
set -euo pipefail
cd "$(dirname "$0")/.."
case $# in
    0 | 1)
        out=$(realpath -m "${1:-dist}")
        build=${BRONTAL_BUILD:-build} win=${BRONTAL_WINDOWS_BUILD:-build-win}
        portable=${BRONTAL_PORTABLE_BUILD:-build-portable}
        started=$SECONDS
        bash tools/setup.sh --tests >/dev/null
        cmake --build "$build"
        bash tools/build-windows.sh "$win"
        bash tools/build-portable.sh "$portable"
        echo "package: builds ready in $((SECONDS - started)) s"
        ;;
    4) out=$(realpath -m "$1") build=$2 win=$3 portable=$4 ;;
    *) echo "usage: tools/package.sh [OUT_DIR] | OUT_DIR BUILD_DIR WINDOWS_BUILD_DIR PORTABLE_BUILD_DIR" >&2; exit 2 ;;
esac

# Files of an earlier version must not stay beside the new ones and their sums.
started=$SECONDS
mkdir -p "$(dirname "$out")"
staging=$(mktemp -d "$out.partial.XXXXXX")
trap 'rm -rf "$staging"' EXIT
bash tools/package-deb.sh "$build" "$staging"
bash tools/package-windows.sh "$win" "$staging"
bash tools/package-tarball.sh "$portable" "$staging"
(cd "$staging" && sha256sum -- * >SHA256SUMS)
rm -rf "$out"
mv "$staging" "$out"
chmod 755 "$out"
echo "package: release files made in $((SECONDS - started)) s"
cat "$out/SHA256SUMS"
