#!/usr/bin/env bash
# An hour of the running game as a player would leave it running: a looping video in place of
# the camera, the microphone hearing a tone that comes and goes, the mouse hand moving over the
# view, a food picked every five minutes and a photograph every minute. What leaks slowly (memory, file descriptors, threads) or
# complains on standard error only shows over such a stretch, never in a test of seconds.
#   bench/soak.sh [-m MINUTES] [-o OUT_DIR] [-v VIDEO] [-g PATH/TO/pumo]
# -m  how long the game runs (default 60; 3 to 5 for a trial run)
# -o  where the figures go (default a new /tmp/pumo-soak-XXXXXX): samples.csv (one row a
#     minute), memory.png, stderr.log, summary.txt, screenshots, the stub opener's log
# -v  the video to loop (default a 10 s 640x480 VP8 clip made here)
# -g  the game (default run/pumo)
# The game runs in a copy of its folder with a pet made beforehand (so no name dialog waits) and
# a setting.ini whose album is a temporary folder; a stub xdg-open on PATH logs what it is given,
# so no viewer opens for each photograph. Sound comes from a private PulseAudio
# (tests/support/sound-session), whose default input is the monitor of its null sink, where a
# tone is played; the display is a private Xvfb with openbox (tests/support/x11-session). The
# pet's notes (fed, say) are closed as they come and listed in boxes.log; a box about a
# photograph counts as a failure, since with a working opener none should appear.
# After the first five minutes (half the run, if shorter) the targets are: memory growth
# (highest resident size minus the one at that minute) at most 2 MB, no growth in descriptors or
# threads, not a line on standard error. The exit status is 1 when one is missed.
# CPU figures are only indicative on a machine shared with builds: run it under `nice`, and read
# the load averages the summary prints. Needs xvfb, openbox, xdotool, pulseaudio, imagemagick,
# GStreamer's tools and gnuplot-nox (installed here when missing).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
# Bash reads a script as it goes: an hour is long enough for someone to edit this file meanwhile,
# so the run goes on from a copy.
if [ -z "${PUMO_SOAK_COPY:-}" ]; then
  copy=$(mktemp /tmp/pumo-soak-script-XXXXXX)
  cp "$0" "$copy"
  chmod +x "$copy"
  PUMO_SOAK_COPY=$copy PUMO_SOAK_ROOT=$root bash "$copy" "$@" && rc=0 || rc=$?
  rm -f "$copy"
  exit $rc
fi
root=$PUMO_SOAK_ROOT
self=$PUMO_SOAK_COPY

# ---------------------------------------------------------------------------------------------
# The inside of the run, started by the outer part below within the sound and X sessions.
if [ "${1:-}" = "--inside" ]; then
  work=$2 out=$3 minutes=$4 video=$5
  tck=$(getconf CLK_TCK)
  game=$work/game/pumo
  export PATH="$work/bin:$PATH"
  gpid="" tone="" mouse="" wm=""
  stop() {
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    [ -n "$mouse" ] && kill "$mouse" 2>/dev/null
    [ -n "$tone" ] && kill "$tone" 2>/dev/null
    [ -n "$gpid" ] && kill "$gpid" 2>/dev/null
    wait 2>/dev/null || true
  }
  trap stop EXIT

  # The visible windows of a process, one id a line.
  windows() { xdotool search --onlyvisible --pid "$1" 2>/dev/null || true; }
  # Waits up to $2 seconds for a visible window of process $1; prints it.
  wait_window() {
    local i w
    for i in $(seq 1 $(($2 * 5))); do
      w=$(windows "$1" | head -1)
      [ -n "$w" ] && { echo "$w"; return 0; }
      sleep 0.2
    done
    return 1
  }

  # Keys to a window: raised by the window manager, or focused directly should it be gone.
  keys_to() {
    local w=$1
    shift
    xdotool windowactivate --sync "$w" key "$@" 2>/dev/null ||
      xdotool windowfocus --sync "$w" key "$@" 2>/dev/null
  }
  # The window manager may end under the soak (a stray kill on a shared machine): start another
  # on this display, and say so, rather than leave the windows without one.
  keep_wm() {
    local id
    id=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -o '0x[0-9a-f]*' || true)
    if [ -z "$id" ] || ! xprop -id "$id" >/dev/null 2>&1; then
      echo "minute $1: no window manager, started openbox again" >>"$out/wm.log"
      [ -n "$wm" ] && kill "$wm" 2>/dev/null
      openbox --sm-disable >/dev/null 2>&1 &
      wm=$!
      for _ in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.1
      done
    fi
  }

  # A pet first: the name dialog takes its default name on Enter, and the game saves on SIGTERM.
  for attempt in 1 2 3; do
    "$game" >>"$out/setup.log" 2>&1 &
    p=$!
    if w=$(wait_window $p 20); then
      sleep 1
      keys_to "$w" Return || xdotool key Return
      sleep 2
    fi
    kill -TERM $p 2>/dev/null || true
    wait $p 2>/dev/null || true
    [ -e "$work/game/pumo.dat" ] && break
  done
  [ -e "$work/game/pumo.dat" ] || { echo "soak: could not make a pet" >&2; exit 3; }
  # The help page the new pet opened went to the stub; the soak counts only photographs.
  : >"$work/opened.log"

  # The microphone: a 440 Hz tone of about half a second, twice in three seconds, like words.
  gst-launch-1.0 -q audiotestsrc is-live=true wave=ticks freq=440 volume=0.5 \
    sine-periods-per-tick=200 tick-interval=1500000000 ! audioconvert \
    ! pulsesink client-name=soak-voice >/dev/null 2>&1 &
  tone=$!

  "$game" "$video" >"$out/stdout.log" 2>"$out/stderr.log" &
  gpid=$!
  main=$(wait_window $gpid 30) || { echo "soak: the game showed no window" >&2; exit 3; }
  xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowfocus "$main" 2>/dev/null || true
  sleep 3
  if pactl list source-outputs 2>/dev/null | grep -q 'application.name = "pumo"'; then
    echo "microphone: the game records from the test server" >"$out/setup.log.mic"
  else
    echo "microphone: NO recording stream of the game on the test server" >"$out/setup.log.mic"
  fi

  # The mouse hand: sweeps over the view's picture, up and down and across, ten moves a second,
  # in one xdotool per sweep so that the hand costs the machine little.
  eval "$(xdotool getwindowgeometry --shell "$main")"
  wx=$X wy=$Y ww=$WIDTH wh=$HEIGHT
  (
    step=0
    while kill -0 $gpid 2>/dev/null; do
      args=()
      for i in $(seq 0 39); do
        t=$(( (step * 40 + i) % 160 ))
        # A triangle wave across, a slower one up and down: the hand passes the pet's feet,
        # its body and above it, so it lifts, strokes and startles now and then.
        u=$(( t < 80 ? t : 160 - t ))
        v=$(( (step % 8) < 4 ? (step % 8) * 10 + i / 4 : (8 - step % 8) * 10 - i / 4 ))
        x=$(( wx + ww / 10 + ww * 8 / 10 * u / 80 ))
        y=$(( wy + wh / 5 + wh * 7 / 10 * (v < 0 ? 0 : v > 40 ? 40 : v) / 40 ))
        args+=(mousemove "$x" "$y" sleep 0.1)
      done
      # Every five minutes a food from the toolbar, in turn, so the hand is drawn carrying it
      # and now and then feeds the pet (whose note closes like any other box); more often
      # would overfeed it.
      if [ $((step % 75)) -eq 7 ]; then
        xdotool mousemove --window "$main" $((75 + 24 * (step / 75 % 8))) 15 click 1 2>/dev/null || true
      fi
      xdotool "${args[@]}" 2>/dev/null || sleep 1
      step=$((step + 1))
    done
  ) &
  mouse=$!

  # One row a minute. cpu_s is the game's user and system time over the minute before.
  # rss_kb is the target's figure; anon_kb (the heap and other private memory) and file_kb
  # (mapped files: code paged in as new paths run, fonts) tell a leak from a library read late.
  echo "minute,rss_kb,fds,threads,cpu_s,photos,stderr_lines,load1,anon_kb,file_kb" >"$out/samples.csv"
  sample() {
    local m=$1 rss threads ticks fds photos lines load anon file
    rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$gpid/status")
    threads=$(awk '/^Threads:/ { print $2 }' "/proc/$gpid/status")
    anon=$(awk '/^RssAnon:/ { print $2 }' "/proc/$gpid/status")
    file=$(awk '/^RssFile:/ { print $2 }' "/proc/$gpid/status")
    ticks=$(awk '{ print $14 + $15 }' "/proc/$gpid/stat")
    fds=$(ls "/proc/$gpid/fd" | wc -l)
    photos=$(find "$work/album" -name '*.jpg' | wc -l)
    lines=$(wc -l <"$out/stderr.log")
    load=$(cut -d' ' -f1 /proc/loadavg)
    local cpu=0
    [ -n "$lastTicks" ] && cpu=$(echo "scale=2; ($ticks - $lastTicks) / $tck" | bc)
    lastTicks=$ticks
    echo "$m,$rss,$fds,$threads,$cpu,$photos,$lines,$load,$anon,$file" >>"$out/samples.csv"
  }
  # Closes any window of the game besides the view (a box about the photograph, say), after a
  # screenshot of it and its title in the log: none should appear while the opener works.
  close_boxes() {
    local w name
    for w in $(windows $gpid); do
      [ "$w" = "$main" ] && continue
      name=$(xdotool getwindowname "$w" 2>/dev/null || true)
      boxes=$((boxes + 1))
      echo "minute $1: window \"$name\"" >>"$out/boxes.log"
      # The first few of them pictured, to see what they said.
      if [ $boxes -le 3 ]; then import -window root "$out/box-$boxes.png" 2>/dev/null || true; fi
      keys_to "$w" Return || true
      sleep 0.5
    done
  }
  # Sleeps until the epoch second $1, closing boxes every five seconds.
  wait_until() {
    while [ "$(date +%s)" -lt "$1" ]; do
      sleep 1
      if [ $(( $(date +%s) % 5 )) -eq 0 ] && kill -0 $gpid 2>/dev/null; then close_boxes "$2"; fi
    done
  }

  boxes=0 lastTicks=""
  : >"$out/boxes.log"
  : >"$out/wm.log"
  start=$(date +%s)
  sample 0
  for m in $(seq 1 "$minutes"); do
    # A photograph early in each minute, the samples on the minute: whatever the photograph
    # starts for a while (the shutter's sound, a thread pool's workers, which idle out after
    # 30 s) is over by the sample, so that it does not count as growth one minute and not the next.
    wait_until $((start + m * 60 - 50)) $m
    kill -0 $gpid 2>/dev/null || { echo "soak: the game ended at minute $m" >&2; break; }
    keep_wm $m
    # A note of the pet that opens just as Enter is sent takes the key for itself and the
    # photograph is not taken: close it and send again.
    close_boxes $m
    before=$(find "$work/album" -name '*.jpg' | wc -l)
    for try in 1 2; do
      keys_to "$main" Return || echo "minute $m: no key sent" >>"$out/wm.log"
      sleep 5
      close_boxes $m
      [ "$(find "$work/album" -name '*.jpg' | wc -l)" -gt "$before" ] && break
      echo "minute $m: no photograph after Enter (try $try)" >>"$out/wm.log"
    done
    case $m in
      1 | $((minutes / 2)) | "$minutes") import -window root "$out/shot-$(printf %02d $m).png" 2>/dev/null || true ;;
    esac
    wait_until $((start + m * 60)) $m
    kill -0 $gpid 2>/dev/null || { echo "soak: the game ended at minute $m" >&2; break; }
    sample "$m"
  done

  # The end as at logout; the game must go within ten seconds.
  kill "$mouse" 2>/dev/null || true
  mouse=""
  kill -TERM $gpid 2>/dev/null || true
  ended=no
  for _ in $(seq 1 50); do kill -0 $gpid 2>/dev/null || { ended=yes; break; }; sleep 0.2; done
  [ $ended = yes ] || { kill -KILL $gpid 2>/dev/null; echo "soak: the game did not end on SIGTERM" >&2; }
  wait $gpid 2>/dev/null && rc=0 || rc=$?
  gpid=""
  echo "exit status $rc, ended on SIGTERM: $ended" >"$out/exit.txt"
  exit 0
fi

# ---------------------------------------------------------------------------------------------
# The outer part: the folders, the video, the sessions, and the summary afterwards.
minutes=60 out="" video="" game="$root/run/pumo"
while getopts "m:o:v:g:" opt; do
  case $opt in
    m) minutes=$OPTARG ;;
    o) out=$OPTARG ;;
    v) video=$OPTARG ;;
    g) game=$OPTARG ;;
    *) sed -n '2,12p' "$0" >&2; exit 2 ;;
  esac
done
[ -x "$game" ] || { echo "soak: no game at $game (build it: cmake --build build --target pumo)" >&2; exit 2; }
[ -n "$out" ] || out=$(mktemp -d /tmp/pumo-soak-XXXXXX)
mkdir -p "$out"
out=$(cd "$out" && pwd)

if ! command -v gnuplot >/dev/null; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends gnuplot-nox >/dev/null
fi

work=$(mktemp -d /tmp/pumo-soak-work-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/game" "$work/album" "$work/bin"
cp "$game" "$work/game/pumo"
gamedir=$(dirname "$game")
for f in help.html shutter.wav; do [ -e "$gamedir/$f" ] && cp "$gamedir/$f" "$work/game/"; done
cat >"$work/game/setting.ini" <<INI
[Screen]
Size=640
ShowClock=1
NoCameraCaution=0

[Video]
InputDeviceIndex=0
DontUseVideo=0

[Album]
AlbumDir=$work/album
INI
# The opener succeeds at once, as xdg-open does once it has handed the file to a viewer.
cat >"$work/bin/xdg-open" <<STUB
#!/bin/sh
echo "\$(date +%T) \$*" >>"$work/opened.log"
STUB
chmod +x "$work/bin/xdg-open"

if [ -z "$video" ]; then
  video=$work/clip.webm
  gst-launch-1.0 -q videotestsrc pattern=ball num-buffers=300 \
    ! video/x-raw,width=640,height=480,framerate=30/1 ! videoconvert \
    ! vp8enc deadline=1 cpu-used=8 target-bitrate=1500000 ! webmmux ! filesink location="$video"
fi
video=$(cd "$(dirname "$video")" && pwd)/$(basename "$video")

load0=$(cut -d' ' -f1-3 /proc/loadavg)
echo "soak: $minutes min, figures in $out"
"$root/tests/support/sound-session" "$root/tests/support/x11-session" --wm \
  "$self" --inside "$work" "$out" "$minutes" "$video" || echo "soak: the run stopped early ($?)" >&2
load1=$(cut -d' ' -f1-3 /proc/loadavg)
cp "$work/opened.log" "$out/opened.log" 2>/dev/null || true

# ---------------------------------------------------------------------------------------------
# The summary.
csv=$out/samples.csv
rows=$(($(wc -l <"$csv") - 1))
last=$((rows - 1))
base=5
[ $last -ge 10 ] || base=$((last / 2))
at() { awk -F, -v m="$1" -v c="$2" 'NR > 1 && $1 == m { print $c }' "$csv"; }
maxfrom() { awk -F, -v m="$1" -v c="$2" 'NR > 1 && $1 >= m && ($c > x || x == "") { x = $c } END { print x }' "$csv"; }
minfrom() { awk -F, -v m="$1" -v c="$2" 'NR > 1 && $1 >= m && ($c < x || x == "") { x = $c } END { print x }' "$csv"; }
rssBase=$(at $base 2)
memGrowth=$(echo "scale=2; ($(maxfrom $base 2) - $rssBase) / 1024" | bc)
anonGrowth=$(echo "scale=2; ($(maxfrom $base 9) - $(at $base 9)) / 1024" | bc)
fileGrowth=$(echo "scale=2; ($(maxfrom $base 10) - $(at $base 10)) / 1024" | bc)
fdGrowth=$(($(maxfrom $base 3) - $(at $base 3)))
threadGrowth=$(($(maxfrom $base 4) - $(at $base 4)))
stderrLines=$(wc -l <"$out/stderr.log")
photos=$(awk -F, 'END { print $6 }' "$csv")
opened=$(grep -c '\.jpg' "$out/opened.log" 2>/dev/null || true)
cpuAvg=$(awk -F, 'NR > 2 { s += $5; n++ } END { if (n) printf "%.1f", 100 * s / (60 * n); else print "-" }' "$csv")
# A note of the pet (fed, say) is part of play; a box about a photograph means it failed or
# the opener did not start.
photoBoxes=$(grep -c '"写真"' "$out/boxes.log" 2>/dev/null || true)
otherBoxes=$(grep -vc '"写真"' "$out/boxes.log" 2>/dev/null || true)

verdict() { if [ "$1" = ok ]; then echo "ok"; else echo "MISSED"; fi; }
{
  echo "soak of $minutes min ($rows samples), baseline minute $base"
  echo "memory: $((rssBase / 1024)) MB at minute $base, $(($(minfrom $base 2) / 1024))-$(($(maxfrom $base 2) / 1024)) MB after;" \
    "growth ${memGrowth} MB (target <= 2): $(verdict "$( [ "$(echo "$memGrowth <= 2" | bc)" = 1 ] && echo ok)")"
  echo "  of which private (RssAnon) ${anonGrowth} MB, mapped files (RssFile) ${fileGrowth} MB"
  echo "descriptors: $(at $base 3) at minute $base, growth $fdGrowth (target 0): $(verdict "$( [ $fdGrowth -le 0 ] && echo ok)")"
  echo "threads: $(at $base 4) at minute $base, growth $threadGrowth (target 0): $(verdict "$( [ $threadGrowth -le 0 ] && echo ok)")"
  echo "stderr lines: $stderrLines (target 0): $(verdict "$( [ "$stderrLines" -eq 0 ] && echo ok)")"
  echo "photographs: $photos saved, $opened handed to the opener, $minutes taken:" \
    "$(verdict "$( [ "$photos" -ge "$minutes" ] && [ "$opened" -ge "$minutes" ] && echo ok)")"
  echo "boxes about a photograph: $photoBoxes (target 0): $(verdict "$( [ "$photoBoxes" -eq 0 ] && echo ok)")"
  echo "other boxes closed (the pet's notes): $otherBoxes, see boxes.log"
  [ -s "$out/wm.log" ] && echo "window manager or keys: $(wc -l <"$out/wm.log") problems, see wm.log"
  echo "end: $(cat "$out/exit.txt" 2>/dev/null || echo "no end recorded")"
  echo "$(cat "$out/setup.log.mic" 2>/dev/null)"
  echo "cpu: ${cpuAvg} % of a core on average (indicative only: load $load0 before, $load1 after)"
} >"$out/summary.txt"
cat "$out/summary.txt"
failed=0
grep -q MISSED "$out/summary.txt" && failed=1
grep -q "status 0, ended on SIGTERM: yes" "$out/exit.txt" 2>/dev/null || failed=1
grep -q "NO recording" "$out/setup.log.mic" 2>/dev/null && failed=1

gnuplot <<PLOT
set terminal png size 800,450
set output "$out/memory.png"
set datafile separator ","
set title "pumo: resident memory over the soak"
set xlabel "minute"
set ylabel "MB"
set grid
set key bottom right
set y2tics
set ytics nomirror
set arrow from $base, graph 0 to $base, graph 1 nohead dashtype 2
set label "baseline" at $base, graph 0.95 offset 0.5, 0
plot "$csv" every ::1 using 1:(\$2 / 1024) with linespoints pt 7 ps 0.6 title "VmRSS", \\
     "" every ::1 using 1:(\$9 / 1024) axes x1y2 with linespoints pt 6 ps 0.6 title "RssAnon (private, right scale)"
PLOT
echo "csv: $csv"
echo "plot: $out/memory.png"
exit $failed
