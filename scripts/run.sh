#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game. Any argument is passed on: a video
# file to play instead of a camera.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only what building and playing need: no test, fuzzing or packaging tool.
scripts/setup.sh run
# The game alone (CMakePresets.json), into build/ and the program into run/.
scripts/build.sh --preset release
exec run/pumo "$@"
