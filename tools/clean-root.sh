# Sourced (bash, as root): a clean Debian 12 root made with mmdebstrap from the archives this
# machine's apt already uses, and the mounts that programs inside it need.
#
#   clean_root_make DIR            DIR made anew (about 100 s), /etc/resolv.conf copied in
#   clean_root_mount DIR WHAT...   WHAT among proc sys dev dev/pts dev/shm, mounted in that order
#   clean_root_run DIR [VAR=VALUE]... COMMAND...   COMMAND in DIR with a clean environment
#   clean_root_unmount DIR         every mount above undone; safe to call at any time
#   clean_root_remove DIR          DIR unmounted and removed, never across a mount left inside

clean_root_make() {
    local root=$1 site suite sources=()
    clean_root_remove "$root" || return
    # One "deb" line per archive and suite that apt here reads (main only), updates included.
    while read -r site suite; do
        sources+=("deb $site $suite main")
    done < <(apt-get indextargets --format '$(SITE) $(CODENAME)' 'Component: main' 'Identifier: Packages' | sort -u)
    ((${#sources[@]})) || { echo "clean-root: apt here has no Debian archive" >&2; return 1; }
    mmdebstrap --variant=apt bookworm "$root" "${sources[@]}" || return
    cp /etc/resolv.conf "$root/etc/resolv.conf"
}

clean_root_mount() {
    local root=$1 what
    shift
    for what in "$@"; do
        case $what in
            proc) mount -t proc proc "$root/proc" ;;
            sys) mount --rbind /sys "$root/sys" && mount --make-rslave "$root/sys" ;;
            dev | dev/pts) mount --bind "/$what" "$root/$what" ;;
            dev/shm) mount -t tmpfs -o mode=1777 shm "$root/dev/shm" ;;
            *) echo "clean-root: cannot mount $what" >&2; return 1 ;;
        esac || return
    done
}

clean_root_run() {
    local root=$1
    shift
    chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

clean_root_unmount() {
    local root=$1 what
    for what in dev/shm dev/pts dev sys proc; do
        if mountpoint -q "$root/$what"; then umount -l "$root/$what"; fi
    done
    return 0
}

clean_root_remove() {
    local root=$1
    clean_root_unmount "$root"
    # A bind mount of /dev left inside would have rm empty the machine's own /dev.
    if grep -qF " $root/" /proc/self/mounts; then
        echo "clean-root: still mounted under $root, not removing it" >&2
        return 1
    fi
    rm -rf --one-file-system "$root"
}
