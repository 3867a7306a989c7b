#!/usr/bin/env bash
# The game's CPU while it plays a 640x480 25 fps clip, at each view size (320, 640, 960) and
# screen scale (1, 1.5, 2), against a bare GStreamer decode of the same clip to RGB at real-time
# pace, in medians of alternated rounds. Several programs (a build before a change and after it)
# alternate within each round.
#   [VIEWS="320 640 960"] [SCALES="1 1.5 2"] bench/view_cpu.sh [ROUNDS] [SECONDS] [PATH/TO/pumo ...]
# Prints one table per program: each cell is the game's CPU as % of one core, then its ratio to
# the bare decode's median. The game runs in a virtual X display (the X server's own share is
# not counted), in a copy of its folder with a pet of its own. Needs xvfb and xdotool. Other
# work on the machine skews the figures: check `uptime` first.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-5}
seconds=${2:-10}
shift 2 || shift $#
[ $# -gt 0 ] || set -- "$root/run/pumo"
views=${VIEWS:-320 640 960}
scales=${SCALES:-1 1.5 2}
tck=$(getconf CLK_TCK)
work=$(mktemp -d /tmp/pumo-view-cpu-XXXXXX)
gpid="" xpid=""
trap 'kill $gpid $xpid 2>/dev/null; rm -rf "$work"' EXIT

clip=$work/clip.webm
gst-launch-1.0 -q videotestsrc pattern=ball num-buffers=$((seconds * 25 + 100)) \
  ! video/x-raw,width=640,height=480,framerate=25/1 ! videoconvert \
  ! vp8enc deadline=1 cpu-used=8 target-bitrate=2000000 ! webmmux ! filesink location="$clip"

cpu() { awk -v t="$tck" '{ printf "%.3f", ($14 + $15) / t }' "/proc/$1/stat"; }

. "$root/bench/game_session.sh"
start_display
n=0
for program in "$@"; do
  n=$((n + 1))
  game=$program
  make_game_with_pet
  mv "$work/game" "$work/$n"
  echo "$program" >"$work/$n.name"
done

# The bare decode: CPU seconds for `seconds` of the clip.
bare() {
  local out
  out=$( { /usr/bin/time -f "%U %S" gst-launch-1.0 -q filesrc location="$clip" ! decodebin \
    ! videoconvert ! video/x-raw,format=RGB ! fakesink sync=true num-buffers=$((seconds * 25)) \
    >/dev/null; } 2>&1 | tail -1)
  read -r u s <<<"$out"
  echo "$u + $s" | bc
}

# One run of program $1 at view $2 and scale $3: CPU seconds over `seconds`.
run() {
  printf '[Screen]\r\nSize=%s\r\n' "$2" >"$work/$1/setting.ini"
  DISPLAY=$disp QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR=$3 "$work/$1/pumo" "$clip" >/dev/null 2>&1 &
  gpid=$!
  sleep 3
  local c0 c1
  c0=$(cpu $gpid)
  sleep "$seconds"
  c1=$(cpu $gpid)
  kill -TERM $gpid
  wait $gpid 2>/dev/null || true
  gpid=""
  echo "$c1 - $c0" | bc
}

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
: >"$work/times"
for r in $(seq 1 "$rounds"); do
  echo "bare - - $(bare)" >>"$work/times"
  for view in $views; do
    for scale in $scales; do
      for i in $(seq 1 "$n"); do
        echo "$i $view $scale $(run "$i" $view $scale)" >>"$work/times"
      done
    done
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
percent() { echo "scale=1; 100 * $1 / $seconds" | bc; }
bareMedian=$(awk '$1 == "bare" { print $4 }' "$work/times" | median)
echo "bare decode: $(percent "$bareMedian") % of a core (median of $rounds)"
for i in $(seq 1 "$n"); do
  echo
  echo "$(cat "$work/$i.name"): % of a core (ratio to the bare decode), medians of $rounds"
  echo "| view |$(for scale in $scales; do printf ' scale %s |' "$scale"; done)"
  echo "|---|$(for scale in $scales; do printf -- '---|'; done)"
  for view in $views; do
    line="| $view |"
    for scale in $scales; do
      m=$(awk -v i="$i" -v v="$view" -v s="$scale" '$1 == i && $2 == v && $3 == s { print $4 }' \
        "$work/times" | median)
      line="$line $(percent "$m") ($(echo "scale=2; $m / $bareMedian" | bc)) |"
    done
    echo "$line"
  done
done
