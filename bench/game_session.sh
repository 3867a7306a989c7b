# Sourced by the bench scripts that measure the real game: a private X display, and a copy of
# the game with a pet of its own (named by a key press in its name dialog), so the player's pet
# is never touched and no dialog waits during a measurement. The caller sets `work` (a folder
# of its own) and `game` (the program), and kills $gpid and $xpid when it ends.

# Starts Xvfb on the first free display number: sets disp and xpid.
start_display() {
  for n in $(seq 150 199); do [ -e /tmp/.X$n-lock ] || { disp=:$n; break; }; done
  Xvfb "$disp" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xpid=$!
  sleep 1
}

# Copies the game into $work/game and makes its pet there: the game saves it on exit. A slow
# start may miss the key press, so it tries again with more time.
make_game_with_pet() {
  mkdir "$work/game"
  cp "$game" "$work/game/pumo"
  for attempt in 1 2 3 4 5; do
    DISPLAY=$disp QT_QPA_PLATFORM=xcb "$work/game/pumo" >/dev/null 2>&1 &
    gpid=$!
    sleep $((2 + attempt))
    DISPLAY=$disp xdotool key Return
    sleep 1
    kill -TERM $gpid
    wait $gpid 2>/dev/null || true
    [ -e "$work/game/pumo.dat" ] && break
  done
  [ -e "$work/game/pumo.dat" ] || { echo "could not make a pet" >&2; exit 1; }
}
