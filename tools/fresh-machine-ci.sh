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

mounts=(proc sys dev dev/pts dev/shm)
unmount_all() {
    local m
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        m=$root/${mounts[i]}
        mountpoint -q "$m" && umount -l "$m"
    done
    return 0
}
trap unmount_all EXIT
unmount_all
rm -rf "$root"

# One "deb" line per archive and suite that apt here reads (main only), updates included.
sources=()
while read -r site suite; do
    sources+=("deb $site $suite main")
done < <(apt-get indextargets --format '$(SITE) $(CODENAME)' 'Component: main' 'Identifier: Packages' | sort -u)
((${#sources[@]})) || { echo "fresh-machine-ci: apt here has no Debian archive" >&2; exit 1; }

started=$SECONDS
mmdebstrap --variant=apt bookworm "$root" "${sources[@]}"
cp /etc/resolv.conf "$root/etc/resolv.conf"
echo "fresh-machine-ci: root made in $((SECONDS - started)) s"

# What CI checks out: the committed tree, nothing of the work tree.
git clone -q --no-local "$repo" "$root/root/brontal"
git -C "$root/root/brontal" log -1 --format='fresh-machine-ci: testing %h %s'

mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys" && mount --make-rslave "$root/sys"
mount --bind /dev "$root/dev"
mount --bind /dev/pts "$root/dev/pts"
mount -t tmpfs -o mode=1777 shm "$root/dev/shm"

started=$SECONDS
set +e
chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
    BRONTAL_SANITIZERS="${BRONTAL_SANITIZERS:-1}" BRONTAL_WINDOWS="${BRONTAL_WINDOWS:-1}" \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c 'cd /root/brontal && bash .ci/run' 2>&1 | tee "$log"
status=${PIPESTATUS[0]}
set -e
echo "fresh-machine-ci: .ci/run exited $status after $((SECONDS - started)) s" | tee -a "$log"
exit "$status"
