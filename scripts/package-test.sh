#!/usr/bin/env bash
# Installs the built package with apt on a clean Debian 12 and plays it there as a player would:
# a chroot made by debootstrap holds none of the build's development packages, so anything the
# package fails to depend on is missing in it. Run it after scripts/package.sh, with the
# package as $1 or the one in dist/.
#
# In the chroot, under Xvfb, as a user with an empty home folder and none of the XDG folder
# variables (only the runtime folder a login gives):
# - the first start asks for the pet's name and opens the help page from /usr/share/pumo;
# - the game is still running a few seconds later, and ends on SIGTERM having saved the pet in
#   the XDG data folder;
# - it plays an MP4 (its decoder comes from gstreamer1.0-libav) and a WebM (from
#   gstreamer1.0-plugins-good) given on the command line;
# - nothing at all is written to standard error on the way.
#
# It needs the network for debootstrap and apt, and root (it asks sudo where it is not). It
# takes two to three minutes, most of it debootstrap and apt; the downloads are kept in
# build-chroot-cache/ for the next run.
set -euo pipefail
cd "$(dirname "$0")/.."
# debootstrap, chroot and mount need root.
[ "$(id -u)" -eq 0 ] || exec sudo "$0" "$@"

debs=(dist/pumo_*.deb)
deb=$(realpath "${1:-${debs[-1]}}")
scripts/setup.sh package
# shellcheck source=scripts/debian-chroot.sh
. scripts/debian-chroot.sh
# About 1.3 GB of it once the package is installed.
chroot_begin package-test 3G
cp "$deb" "$root/tmp/"

chroot_step "apt install ./$(basename "$deb")"
# Without recommends: the package's Depends alone must make the game run. Xvfb, xdotool and
# fontconfig's tools are the test's own, to show a screen, answer the name dialog and ask for
# a Japanese font.
chroot_apt "./tmp/$(basename "$deb")" xvfb xdotool fontconfig
chroot "$root" dpkg-query -W -f='Installed ${Package} ${Version}\n' pumo
chroot "$root" useradd --create-home player

# Short clips of a moving test picture: an MPEG-4 in MP4, decoded by libav, and a VP8 in WebM.
for clip in "clip.mp4:avenc_mpeg4 ! mp4mux" "clip.webm:vp8enc deadline=1 ! webmmux"; do
  # Split on the first ':' only; the pipeline is meant to be split into words.
  # shellcheck disable=SC2086
  gst-launch-1.0 -q videotestsrc num-buffers=90 pattern=ball ! video/x-raw,width=320,height=240,framerate=30/1 \
    ! ${clip#*:} ! filesink location="$root/tmp/${clip%%:*}"
done
chmod 644 "$root/tmp/clip.mp4" "$root/tmp/clip.webm"

cat >"$root/tmp/play.sh" <<'EOF'
# Runs inside the chroot as the player.
set -euo pipefail
export HOME=/home/player LANG=C.UTF-8 XDG_RUNTIME_DIR=/tmp/runtime-player
# A stand-in for the desktop's xdg-open that only notes what the game asked it to open.
export PATH=/tmp/opener:/usr/local/bin:/usr/bin:/bin:/usr/games
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
mkdir -p /tmp/opener
printf '#!/bin/sh\necho "$@" >>/tmp/opened\n' >/tmp/opener/xdg-open
chmod 755 /tmp/opener/xdg-open
failed=0
fail() { echo "FAIL: $*"; failed=1; }
until_true() {  # until_true TENTHS COMMAND...: retries the command for up to TENTHS/10 s
  local n=$1
  shift
  for ((i = 0; i < n; i++)); do "$@" && return 0; sleep 0.1; done
  return 1
}

# -noreset: by default the server resets when its last client leaves, and a game started just
# then (the next play, right after the last one ended) finds no display and aborts.
Xvfb :47 -screen 0 1280x1024x24 -nolisten tcp -noreset >/tmp/xvfb.log 2>&1 &
xvfb=$!
trap 'kill $xvfb; wait $xvfb' EXIT
export DISPLAY=:47
until_true 100 test -e /tmp/.X11-unix/X47 || { echo "FAIL: Xvfb did not start"; exit 1; }

game=
windows() { xdotool search --onlyvisible --pid "$game" 2>/dev/null; }
# play NAME [ARGUMENTS...]: starts the game, lets it run for a few seconds, ends it with
# SIGTERM; fails on anything it writes to standard error.
play() {
  local name=$1
  shift
  echo "-- $name: pumo $*"
  pumo "$@" 2>"/tmp/$name.err" &
  game=$!
  until_true 300 windows >/dev/null || fail "$name: no window"
  if [ "$name" = first-start ]; then
    # A new player's game asks for the pet's name; Enter takes the name it offers.
    local dialog
    dialog=$(windows | head -n 1)
    xdotool windowfocus --sync "$dialog" key Return
    until_true 300 grep -sqx "file:///usr/share/pumo/help.html" /tmp/opened ||
      fail "$name: the help page was not opened from /usr/share/pumo"
  fi
  sleep 5
  kill -0 "$game" 2>/dev/null || fail "$name: the game ended by itself"
  # One window, the game's own: no message box.
  [ "$(windows | wc -l)" -eq 1 ] || fail "$name: $(windows | wc -l) windows instead of one"
  kill -TERM "$game" 2>/dev/null || true
  local status=0
  wait "$game" || status=$?
  [ "$status" -eq 0 ] || fail "$name: exit status $status after SIGTERM"
  if [ -s "/tmp/$name.err" ]; then
    fail "$name: standard error says:"
    sed 's/^/    /' "/tmp/$name.err"
  fi
}

# The player here has no locale set, so the game speaks Japanese; without a font that has its
# characters, Qt draws boxes and says nothing.
font=$(fc-list :lang=ja family | head -n 1)
if [ -n "$font" ]; then echo "Japanese font: $font"; else fail "no font for Japanese"; fi
play first-start
pet=$HOME/.local/share/pumo/pumo.dat
if [ -s "$pet" ]; then echo "pet saved: $(stat -c '%n, %s bytes' "$pet")"; else fail "no pet in $pet"; fi
# The diary is a SQLite file beside the pet; without the driver Qt would have said so above.
diary=$HOME/.local/share/pumo/diary.sqlite
if [ "$(head -c 15 "$diary" 2>/dev/null)" = "SQLite format 3" ]; then
  echo "diary kept: $(stat -c '%n, %s bytes' "$diary")"
else
  fail "no diary in $diary"
fi
play mp4 /tmp/clip.mp4
play webm -- /tmp/clip.webm
exit $failed
EOF

chroot_step "play as a new player"
status=0
# Without a network of its own: the X server's abstract socket cannot meet one of this
# machine's displays, and the game shows it needs no network.
unshare --net chroot --userspec=player:player "$root" /usr/bin/env -i bash /tmp/play.sh ||
  status=$?
chroot_step "done"
[ "$status" -eq 0 ] && echo "The package installs and runs on a clean Debian 12." ||
  echo "The package does not run on a clean Debian 12." >&2
exit "$status"
