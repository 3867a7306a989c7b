#!/usr/bin/env bash
# Time from the game's start to its first window on the screen, with a sound server to reach and
# without one, in medians of alternated rounds: the microphone opens on its own thread, so a slow
# or absent server must not hold the window back.
#   bench/first_window.sh [ROUNDS] [PATH/TO/pumo ...]
# Several programs (a build before a change and after it, say) alternate within each round. Each
# start runs in one private X display and one sound server of this script's own
# (tests/support/sound-session); "without" points the game at no server. A start is timed from
# its launch to the moment xdotool first finds a visible window of its process (polled every
# 10 ms: quicker polling overruns the X server's queue of new connections). Needs xvfb, xdotool
# and pulseaudio. Other work on the machine skews the figures: check `uptime` first.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-5}
shift || true
[ $# -gt 0 ] || set -- "$root/run/pumo"
work=$(mktemp -d /tmp/pumo-first-window-XXXXXX)
trap 'rm -rf "$work"' EXIT

n=0
for game in "$@"; do
  n=$((n + 1))
  mkdir "$work/$n"
  cp "$game" "$work/$n/pumo"
  echo "$game" >"$work/$n/name"
done

cat >"$work/inside.sh" <<'INSIDE'
#!/usr/bin/env bash
set -eu
work=$1 rounds=$2 count=$3
: >"$work/errors"
now_ms() { date +%s%3N; }
# Makes each copy's pet, so that no name dialog comes first.
for i in $(seq 1 "$count"); do
  "$work/$i/pumo" >/dev/null 2>&1 & p=$!
  sleep 4; xdotool key Return; sleep 1; kill -TERM $p; wait $p 2>/dev/null || true
  [ -e "$work/$i/pumo.dat" ] || { echo "no pet for $(cat "$work/$i/name")" >&2; exit 1; }
done
# One start: prints milliseconds to the first visible window.
start() {
  local dir=$1 server=$2 t0 g
  t0=$(now_ms)
  if [ "$server" = with ]; then
    "$dir/pumo" >/dev/null 2>>"$work/errors" &
  else
    PULSE_SERVER=unix:/nonexistent/pumo-no-server "$dir/pumo" >/dev/null 2>>"$work/errors" &
  fi
  g=$!
  until xdotool search --onlyvisible --pid $g >/dev/null 2>&1; do
    kill -0 $g 2>/dev/null || { wait $g; echo "the game ended (status $?) before its window showed" >&2; exit 1; }
    sleep 0.01
  done
  echo $(( $(now_ms) - t0 ))
  kill -TERM $g; wait $g 2>/dev/null || true
  sleep 0.5
}
for r in $(seq 1 "$rounds"); do
  for i in $(seq 1 "$count"); do
    for server in with without; do
      echo "$i $server $(start "$work/$i" $server)"
    done
  done
done
INSIDE
chmod +x "$work/inside.sh"

echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)"
PUMO_SOUND_QUICK=0 "$root/tests/support/sound-session" "$root/tests/support/x11-session" \
  "$work/inside.sh" "$work" "$rounds" "$n" >"$work/times" ||
  { cat "$work/errors" >&2; exit 1; }
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
[ -s "$work/errors" ] && { echo "the games' standard error:"; cat "$work/errors"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
for i in $(seq 1 "$n"); do
  for server in with without; do
    all=$(awk -v i="$i" -v s="$server" '$1 == i && $2 == s { print $3 }' "$work/times")
    echo "$(cat "$work/$i/name"), $server a server: median $(echo "$all" | median) ms of" \
      $(echo "$all" | tr '\n' ' ')
  done
done
