# A clean Debian 12 in memory, for the scripts that try the game where nothing but Debian's
# minimal base is installed (package-test.sh, fresh-test.sh). Sourced, not run; needs root.
#
#   chroot_begin NAME       makes $root: a minbase debootstrap of bookworm in a tmpfs, with the
#                           suites and mirror this machine's apt uses, /proc, a writable /dev/shm,
#                           and apt's downloads kept in build-chroot-cache/ for the next run.
#                           Where the machine may not mount, it says "NAME: SKIPPED" with the
#                           reason and exits 0: that is the machine's limit, not the game's.
#   chroot_mount_in TARGET MOUNT-ARGUMENTS...
#                           mounts in the chroot, unmounted again when the script ends.
#   chroot_step TEXT        prints a heading with the seconds since the script began.
#
# Everything it mounted is unmounted when the script exits, and the tmpfs with it.

chroot_cache=$PWD/build-chroot-cache
chroot_mounted=()

chroot_cleanup() {
  local m
  for m in "${chroot_mounted[@]}"; do umount "$m" 2>/dev/null || umount -l "$m"; done
  [ -n "${chroot_work:-}" ] && rmdir "$chroot_work"
}

chroot_mount_in() {  # chroot_mount_in TARGET MOUNT-ARGUMENTS...
  local target=$1
  shift
  mount "$@" "$target"
  chroot_mounted=("$target" "${chroot_mounted[@]}")
}

chroot_step() { printf '\n== %s (%ds)\n' "$1" "$SECONDS"; }

chroot_begin() {  # chroot_begin NAME [TMPFS-SIZE]
  local name=$1 size=${2:-3G}
  mkdir -p "$chroot_cache/debootstrap" "$chroot_cache/apt/partial"

  # The Debian 12 suites and the mirror this machine's apt uses: the chroot needs no other
  # network access than the build had.
  chroot_sources=$(apt-get indextargets --format '$(SITE) $(RELEASE) $(COMPONENT)' |
    awk '$2 ~ /^bookworm(-updates|-security)?$/' | sort -u)
  local mirror
  mirror=$(awk '$2 == "bookworm" { print $1; exit }' <<<"$chroot_sources")
  [ -n "$mirror" ] || { echo "$name: apt here has no Debian 12 (bookworm) source" >&2; exit 1; }

  chroot_work=$(mktemp -d "${TMPDIR:-/tmp}/pumo-chroot.XXXXXX")
  root=$chroot_work/root
  trap chroot_cleanup EXIT
  # In memory: dpkg syncs every file it unpacks, which on a disk takes longer than all the rest
  # together. A container that may not mount at all cannot make a chroot either.
  if ! mount -t tmpfs -o "size=$size,mode=700" pumo-chroot "$chroot_work" \
      2>"$chroot_work.mount-error"; then
    echo "$name: SKIPPED: this machine does not let us mount ($(cat "$chroot_work.mount-error"))" >&2
    rm -f "$chroot_work.mount-error"
    exit 0
  fi
  rm -f "$chroot_work.mount-error"
  chroot_mounted=("$chroot_work")
  mkdir "$root"

  chroot_step "debootstrap bookworm from $mirror"
  debootstrap --variant=minbase --cache-dir="$chroot_cache/debootstrap" bookworm "$root" \
    "$mirror" >"$chroot_work/debootstrap.log" 2>&1 ||
    { tail -n 20 "$chroot_work/debootstrap.log"; exit 1; }

  awk '{ print "deb " $1 " " $2 " " $3 }' <<<"$chroot_sources" >"$root/etc/apt/sources.list"
  # What a desktop session has and a bare chroot lacks: /proc (the program finds its files
  # beside /proc/self/exe) and a writable /dev/shm (the sound libraries keep state there).
  chroot_mount_in "$root/proc" -t proc proc
  chroot_mount_in "$root/dev/shm" -t tmpfs -o mode=1777 shm
  chroot_mount_in "$root/var/cache/apt/archives" --bind "$chroot_cache/apt"
}

# chroot_apt PACKAGES...: installs Debian packages in the chroot, without recommends.
chroot_apt() {
  chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
    sh -c "apt-get update -qq && apt-get install -y -qq --no-install-recommends $*" \
    >"$chroot_work/apt.log" 2>&1 || { tail -n 30 "$chroot_work/apt.log"; exit 1; }
}
