#!/usr/bin/env bash
# CPU time of the running game without a camera, with the microphone running against none: the
# recording stream and the voice analysis together should add less than 0.3 % of a core.
#   bench/mic_cpu.sh [PATH/TO/pumo]
# Each run lasts 30 s in a virtual X display, in a copy of the game's folder with a new pet (named
# by a key press), so the real pet is never touched. The microphone run has a sound server of its
# own (tests/support/sound-session, whose null sink's monitor is the default input, left idle as
# a desktop's microphone would be); the other
# points the game at no server, so no device opens. The two runs alternate twice. Needs xvfb,
# xdotool and pulseaudio. Other work on the machine skews the figures: check `uptime` first.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
game=${1:-$root/run/pumo}
seconds=30
tck=$(getconf CLK_TCK)
work=$(mktemp -d /tmp/pumo-mic-cpu-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir "$work/game"
cp "$game" "$work/game/pumo"

# One run inside its own X server: prints the game's CPU seconds over the measured stretch.
# With "mic" it also prints whether the server saw its recording stream.
cat >"$work/run.sh" <<'RUN'
#!/usr/bin/env bash
set -eu
kind=$1 dir=$2 seconds=$3 tck=$4
[ "$kind" = mic ] || export PULSE_SERVER=unix:/nonexistent/pumo-no-server
cpu() { awk -v t="$tck" '{ printf "%.3f", ($14 + $15) / t }' "/proc/$1/stat"; }
if [ ! -e "$dir/pumo.dat" ]; then
  "$dir/pumo" >/dev/null 2>&1 &
  p=$!
  sleep 3
  xdotool key Return
  sleep 1
  kill -TERM $p
  wait $p 2>/dev/null || true
fi
"$dir/pumo" >/dev/null 2>&1 &
g=$!
sleep 3
recording=none
if [ "$kind" = mic ] && pactl list source-outputs 2>/dev/null | grep -q 'application.name = "pumo"'; then
  recording=yes
fi
c0=$(cpu $g)
sleep "$seconds"
c1=$(cpu $g)
kill -TERM $g
wait $g 2>/dev/null || true
echo "$kind $(echo "$c1 - $c0" | bc) $recording"
RUN
chmod +x "$work/run.sh"

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
for round in 1 2; do
  for kind in none mic; do
    if [ "$kind" = mic ]; then
      line=$(PUMO_SOUND_QUICK=0 "$root/tests/support/sound-session" "$root/tests/support/x11-session" \
        "$work/run.sh" mic "$work/game" $seconds $tck)
    else
      line=$("$root/tests/support/x11-session" "$work/run.sh" none "$work/game" $seconds $tck)
    fi
    read -r k used rec <<<"$line"
    pct=$(echo "scale=2; 100 * $used / $seconds" | bc)
    echo "round $round, microphone $k: ${used} s CPU in ${seconds} s = ${pct} % of a core (recording: $rec)"
  done
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
