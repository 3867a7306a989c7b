#!/usr/bin/env bash
# Resident memory of the running game while it plays a looping video file of each size given
# (default 1920x1440 4000x3000 8000x6000): a few Motion JPEG frames in Matroska, whose
# pictures are as large as the file says. Prints VmRSS after a while of playing and VmHWM,
# the peak, for each.
#   bench/video_memory.sh [-g PATH/TO/pumo] [-s SECONDS] [WIDTHxHEIGHT ...]
# Runs the game in a virtual X display, in a copy of its folder (with a new pet, named by a key
# press), so the real pet is never touched. Needs xvfb and xdotool.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
game=$root/run/pumo
seconds=15
while getopts g:s: option; do
  case $option in
    g) game=$OPTARG ;;
    s) seconds=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(1920x1440 4000x3000 8000x6000)
work=$(mktemp -d /tmp/pumo-memory-XXXXXX)
trap 'kill $gpid $xpid 2>/dev/null; rm -rf "$work"' EXIT
gpid="" xpid=""

. "$root/bench/game_session.sh"
start_display
make_game_with_pet

status() { awk -v k="$2:" '$1 == k { print int($2 / 1024) }' "/proc/$1/status"; }

printf "%-10s %8s %8s\n" size "RSS MB" "peak MB"
for size in "${sizes[@]}"; do
  w=${size%x*} h=${size#*x}
  clip=$work/clip$size.mkv
  gst-launch-1.0 -q videotestsrc pattern=ball num-buffers=6 \
    ! video/x-raw,width="$w",height="$h",framerate=2/1 ! videoconvert ! jpegenc \
    ! matroskamux ! filesink location="$clip"
  DISPLAY=$disp QT_QPA_PLATFORM=xcb "$work/game/pumo" "$clip" >/dev/null 2>&1 &
  gpid=$!
  sleep "$seconds"
  printf "%-10s %8s %8s" "$size" "$(status $gpid VmRSS)" "$(status $gpid VmHWM)"
  kill -TERM $gpid
  # A game that does not end on its own is a fault worth saying, not a reason to stop.
  for _ in $(seq 50); do kill -0 $gpid 2>/dev/null || break; sleep 0.1; done
  if kill -0 $gpid 2>/dev/null; then
    printf "   (still running 5 s after SIGTERM: killed)"
    kill -KILL $gpid
  fi
  wait $gpid 2>/dev/null || true
  echo
  rm -f "$clip"
done
