#!/usr/bin/env bash
# Follows the README on a fresh Debian 12, as someone who has just cloned the game would: a
# minbase debootstrap in memory with git and nothing else, the commit checked out there, then
# the README's two commands run as root with an empty environment apart from PATH and HOME.
#
# - `./scripts/run.sh` sets up, builds and starts the game on a screen of its own (an Xvfb of
#   this machine's, which the chroot reaches through its abstract socket, so nothing is installed
#   in it for the screen). The name dialog and then the game's window must appear with their
#   titles (read with xprop); Enter takes the offered name; SIGTERM must end the game with
#   status 0 and the pet saved in run/.
# - `./scripts/test.sh` then sets up what the tests need, builds them, and must pass every test.
#
# So anything the scripts forget to install, and any test that leans on this machine's own
# packages, fonts, locale or environment, fails here. Each command's time is printed; the
# whole takes some 15 minutes with a warm compiler cache (this machine's, shared through a bind
# mount, and hit because the checkout sits at the same path as this one).
#
#   scripts/fresh-test.sh [COMMIT]     the commit to try, HEAD by default
#
# It needs root (it asks sudo where it is not), the right to mount (it says SKIPPED where the
# machine refuses), and the network for debootstrap and apt; downloads are kept in
# build-chroot-cache/ beside package-test.sh's.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || exec sudo "$0" "$@"

commit=$(git rev-parse --verify "${1:-HEAD}^{commit}")
# This machine's own tools: debootstrap (the package profile's), the screen and the tools that
# look at it (the tests').
scripts/setup.sh test package
# shellcheck source=scripts/debian-chroot.sh
. scripts/debian-chroot.sh
# Debian's development packages, two builds with debugging information and the tests' files.
chroot_begin fresh-test 14G

# What a booted system has beside /proc and /dev/shm.
chroot_mount_in "$root/run" -t tmpfs -o mode=755 run
chroot_mount_in "$root/sys" -t sysfs -o ro sysfs 2>/dev/null ||
  echo "fresh-test: no /sys in the chroot (this machine may not mount sysfs)"
chroot_mount_in "$root/dev/pts" -t devpts -o newinstance,ptmxmode=0666,mode=620 devpts ||
  echo "fresh-test: no /dev/pts in the chroot"

chroot_step "apt install git"
chroot_apt git

# The commit, carried in as a bundle, cloned where this checkout is so that the compiler cache
# is hit: a cached object is named by its compiler's command line, paths included.
checkout=$PWD
# A bundle carries refs, not bare commits: the commit is named for a moment.
git update-ref refs/fresh-test/commit "$commit"
git bundle create --quiet "$chroot_work/pumo.bundle" refs/fresh-test/commit
git update-ref -d refs/fresh-test/commit
mkdir -p "$root$(dirname "$checkout")"
# A new user's shell, as it has it: nothing set but these.
new_user=(/usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
in_chroot() { chroot "$root" "${new_user[@]}" "$@"; }
cp "$chroot_work/pumo.bundle" "$root/tmp/"
in_chroot git init --quiet "$checkout"
in_chroot git -C "$checkout" fetch --quiet /tmp/pumo.bundle refs/fresh-test/commit
in_chroot git -C "$checkout" checkout --quiet --detach "$commit"
echo "cloned $(in_chroot git -C "$checkout" log -1 --format='%h %s' | cut -c1-80)"

# The compiler cache the scripts install, where ccache keeps it for root.
cache=$(ccache --get-config cache_dir 2>/dev/null || echo /root/.cache/ccache)
mkdir -p "$cache" "$root/root/.cache/ccache"
chroot_mount_in "$root/root/.cache/ccache" --bind "$cache"
# With its settings (a base folder, say), or its entries would be named otherwise there.
config=$(ccache -p 2>/dev/null | sed -n 's/^(\(.*\.conf\)) .*/\1/p' | head -n 1)
if [ -n "$config" ] && [ -f "$config" ]; then
  mkdir -p "$root/root/.config/ccache"
  cp "$config" "$root/root/.config/ccache/ccache.conf"
fi

failed=0
fail() { echo "fresh-test: FAIL: $*" >&2; failed=1; }
until_true() {  # until_true SECONDS COMMAND...: retries the command every 0.2 s
  local end=$((SECONDS + $1))
  shift
  while [ "$SECONDS" -lt "$end" ]; do "$@" && return 0; sleep 0.2; done
  return 1
}
title_of() { LC_ALL=C.UTF-8 xprop -id "$1" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'; }

# --- ./scripts/run.sh -------------------------------------------------------------------------
fdfile=$chroot_work/display
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fdfile" >/dev/null 2>&1 &
xvfb=$!
until_true 10 test -s "$fdfile" || { echo "fresh-test: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(tr -d '\n' <"$fdfile")"
game=
stop_all() {
  [ -n "$game" ] && kill -TERM "$game" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  chroot_cleanup
}
trap stop_all EXIT

chroot_step "./scripts/run.sh"
start=$SECONDS
# run.sh ends in `exec run/pumo`, and each step before it execs the next: the process started
# here becomes the game (a shell function would have run in a subshell of its own).
chroot "$root" "${new_user[@]}" DISPLAY="$DISPLAY" bash -c "cd '$checkout' && exec ./scripts/run.sh" \
  >"$chroot_work/run.log" 2>&1 &
game=$!
windows() { xdotool search --onlyvisible --pid "$game" 2>/dev/null; }
# Set-up and build take minutes; the window comes soon after.
if until_true 2400 windows >/dev/null; then
  echo "run.sh showed a window after $((SECONDS - start)) s"
  dialog=$(windows | head -n 1)
  [ "$(title_of "$dialog")" = "名前の入力" ] ||
    fail "the first window is titled \"$(title_of "$dialog")\", not the name dialog's"
  xdotool windowfocus --sync "$dialog" key Return
  # (Without a browser in the fresh system the help page cannot open, and a box says so.)
  main_window() {
    local w
    for w in $(windows); do [ "$(title_of "$w")" = "ぷも" ] && return 0; done
    return 1
  }
  until_true 120 main_window ||
    fail "no window titled with the pet's name (ぷも) after Enter; shown: $(windows |
      while read -r w; do printf '"%s" ' "$(title_of "$w")"; done)"
  sleep 2
  kill -0 "$game" 2>/dev/null || fail "the game ended by itself"
  kill -TERM "$game"
  status=0
  wait "$game" || status=$?
  game=
  [ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
  [ -s "$root$checkout/run/pumo.dat" ] || fail "no pet saved in run/pumo.dat"
else
  fail "run.sh showed no window"
  tail -n 40 "$chroot_work/run.log" >&2
fi
echo "run.sh: $((SECONDS - start)) s"

# --- ./scripts/test.sh ------------------------------------------------------------------------
chroot_step "./scripts/test.sh"
start=$SECONDS
if in_chroot bash -c "cd '$checkout' && ./scripts/test.sh" >"$chroot_work/test.log" 2>&1; then
  grep -E 'tests passed|tests failed' "$chroot_work/test.log" || true
else
  fail "test.sh failed"
  # The failures and ctest's summary, not the whole build.
  grep -E -A3 '\*\*\*Failed|Failed  |\(Failed\)|Timeout|FAILED|Error' "$chroot_work/test.log" |
    tail -n 80 >&2 || true
  tail -n 40 "$chroot_work/test.log" >&2
fi
echo "test.sh: $((SECONDS - start)) s"

# The logs outlive the chroot, for a look at what failed.
logs=$PWD/build-fresh-test
mkdir -p "$logs"
cp "$chroot_work/run.log" "$chroot_work/test.log" "$logs/" 2>/dev/null || true
chroot_step "done (logs in $logs)"
if [ "$failed" -eq 0 ]; then
  echo "The README's two commands pass on a fresh Debian 12."
else
  echo "The README's two commands do not pass on a fresh Debian 12." >&2
fi
exit "$failed"
