#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as $1, with extra CMake options after),
# or as a preset of CMakePresets.json says (--preset NAME, with extra CMake options after).
#
# The program goes into its build folder's run/, apart from build/'s: that is the game's own
# build, which ./scripts/run.sh starts from the checkout's run/, where the player's pet lives.
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
# A compiler cache, where one is installed, makes rebuilds in several checkouts cheap.
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
if [ "${1:-}" = --preset ]; then
  preset=${2:?usage: scripts/build.sh --preset NAME [CMAKE OPTIONS]}
  shift 2
  cmake --preset "$preset" "${launcher[@]}" "$@" >/dev/null
  cmake --build --preset "$preset" --parallel "$(nproc)"
  exit
fi
dir=${1:-build}
shift || true
runtime=()
[ "$(realpath -m "$dir")" = "$PWD/build" ] && runtime=(-DPUMO_RUNTIME_DIR="$PWD/run")
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" "${runtime[@]}" \
  "$@" >/dev/null
cmake --build "$dir" --parallel "$(nproc)"
