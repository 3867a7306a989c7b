#!/usr/bin/env bash
# CPU time of the running game while it plays a looping 640x480 30 fps video for 20 s, against
# a bare GStreamer decode of the same file to RGB at real-time pace (also 20 s).
#   bench/video_cpu.sh [PATH/TO/pumo]
# Runs the game in a virtual X display, in a copy of its folder (with a new pet, named by a key
# press), so the real pet is never touched. Needs xvfb and xdotool. Other work on the machine
# skews both figures: check `uptime` first.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
game=${1:-$root/run/pumo}
seconds=20
tck=$(getconf CLK_TCK)
work=$(mktemp -d /tmp/pumo-cpu-XXXXXX)
trap 'kill $gpid $xpid 2>/dev/null; rm -rf "$work"' EXIT
gpid="" xpid=""

clip=$work/clip.webm
gst-launch-1.0 -q videotestsrc pattern=ball num-buffers=$((seconds * 30)) \
  ! video/x-raw,width=640,height=480,framerate=30/1 ! videoconvert \
  ! vp8enc deadline=1 cpu-used=8 target-bitrate=2000000 ! webmmux ! filesink location="$clip"

# CPU seconds (user + system) a process has used so far.
cpu() { awk -v t="$tck" '{ printf "%.2f", ($14 + $15) / t }' "/proc/$1/stat"; }

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"

# The bare decode.
bare=$( { /usr/bin/time -f "%U %S %e" gst-launch-1.0 -q filesrc location="$clip" ! decodebin \
  ! videoconvert ! video/x-raw,format=RGB ! fakesink sync=true >/dev/null; } 2>&1 | tail -1)
read -r bu bs be <<<"$bare"
bareCpu=$(echo "$bu + $bs" | bc)
echo "bare decode: ${bareCpu} s CPU in ${be} s"

# The game.
. "$root/bench/game_session.sh"
start_display
make_game_with_pet
DISPLAY=$disp QT_QPA_PLATFORM=xcb "$work/game/pumo" "$clip" >/dev/null 2>&1 &
gpid=$!
sleep 3
g0=$(cpu $gpid) x0=$(cpu $xpid)
sleep $seconds
g1=$(cpu $gpid) x1=$(cpu $xpid)
kill -TERM $gpid
wait $gpid 2>/dev/null || true
gameCpu=$(echo "$g1 - $g0" | bc)
xCpu=$(echo "$x1 - $x0" | bc)
echo "game: ${gameCpu} s CPU in ${seconds} s (the X server drawing it: ${xCpu} s more)"
echo "ratio game / bare decode: $(echo "scale=2; $gameCpu / $bareCpu" | bc)"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
