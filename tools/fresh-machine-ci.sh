#!/usr/bin/env bash
# Runs .ci/run the way CI does on a fresh machine: a clean clone of the committed HEAD inside a
# new Debian 12 root, made with mmdebstrap from the archives this machine's apt already uses, so
# that no package, build folder, ccache or dependency cache of this machine can help it.
#
#   sudo tools/fresh-machine-ci.sh [ROOT]      (default /var/tmp/brontal-fresh-root)
#
# BRONTAL_SANITIZERS=0 or BRONTAL_WINDOWS=0 are passed on to tools/run-tests.sh, to leave out
# those stages on a quick check of the rest.
#
# The root is made anew each run (about two minutes). The run's output goes to ROOT.log and to
# the terminal; the exit status is .ci/run's. Needs root (chroot and mounts); installs mmdebstrap.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
root=$(realpath -m "${1:-/var/tmp/brontal-fresh-root}")
log=$root.log
[ "$(id -u)" -eq 0 ] || { echo "fresh-machine-ci: needs root (chroot)" >&2; exit 1; }

command -v mmdebstrap >/dev/null ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends mmdebstrap

source "$repo/tools/clean-root.sh"
trap 'clean_root_unmount "$root"' EXIT

started=$SECONDS
clean_root_make "$root"
echo "fresh-machine-ci: root made in $((SECONDS - started)) s"

# What CI checks out: the committed tree, nothing of the work tree.
git clone -q --no-local "$repo" "$root/root/brontal"
git -C "$root/root/brontal" log -1 --format='fresh-machine-ci: testing %h %s'

clean_root_mount "$root" proc sys dev dev/pts dev/shm

started=$SECONDS
set +e
clean_root_run "$root" BRONTAL_SANITIZERS="${BRONTAL_SANITIZERS:-1}" BRONTAL_WINDOWS="${BRONTAL_WINDOWS:-1}" \
    bash -c 'cd /root/brontal && bash .ci/run' 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e
echo "fresh-machine-ci: .ci/run exited $status after $((SECONDS - started)) s" | tee -a "$log"
exit "$status"
