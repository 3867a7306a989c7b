#!/usr/bin/env bash
# Installs the Debian 12 packages a task needs, those of them that are missing. A player who
# only builds and plays the game gets no test, fuzzing or packaging tool.
#
#   scripts/setup.sh PROFILE...          installs what the profiles need
#   scripts/setup.sh --list PROFILE...   prints those packages, one a line, and installs nothing
#
#   run      build and play the game (./scripts/run.sh)
#   test     run's, and what the tests and benchmarks use (./scripts/test.sh)
#   fuzz     run's, and clang with its libFuzzer and sanitizer runtimes (fuzz/run.sh)
#   package  run's, and the Debian package's tools and the clean Debian 12 it is tried on
#            (scripts/package.sh, package-test.sh; fresh-test.sh takes test and package)
#   ci       all of them: what ./scripts/test.sh runs under CI (CI=true)
#
# An entry "a|b" is met by either package, and installs a where neither is there.
set -euo pipefail

run=(
  build-essential cmake ninja-build pkg-config
  # A compiler cache: rebuilds in several checkouts (the sanitizer builds, the package, a fresh
  # system's build in scripts/fresh-test.sh) compile each file once.
  ccache
  qt6-base-dev libgl-dev
  # The diary: its SQLite database through Qt SQL, and its charts (whose CMake package asks
  # for OpenGL's headers).
  libqt6sql6-sqlite qt6-charts-dev libqt6opengl6-dev
  # The English catalogue, which the build compiles into the program: lrelease and lupdate,
  # and the CMake package that finds them.
  qt6-l10n-tools qt6-tools-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  portaudio19-dev libasound2-dev libjpeg62-turbo-dev
  # What no linker sees, as the Debian package depends on it (debian/control): GStreamer's
  # elements (the camera, the sound effects, the decoders of most video files), the Japanese
  # font and Qt's own dialog buttons in Japanese, and the sound server's ALSA plug-in, through
  # which the microphone reaches PulseAudio or PipeWire.
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav
  fonts-noto-cjk qt6-translations-l10n
  "libasound2-plugins|pipewire-alsa"
)

test=(
  # GoogleTest (whose CMake package names GoogleMock's library too, so both must be there),
  # Google Benchmark, and FFTW, the yardstick of the transform's benchmark.
  libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev
  # The X11 tests' private screens (tests/support/x11-session), their window manager, and the
  # tools that look at windows, press keys and switch keyboard layouts.
  xvfb openbox x11-utils xdotool x11-xkb-utils
  # The sound tests' private server (tests/support/sound-session), the ALSA "pulse" device that
  # reaches it, and a voice to play into it.
  pulseaudio pulseaudio-utils libasound2-plugins espeak-ng
  # A clock that runs fast for the program killed while it saves, without touching the system's.
  faketime
  # The checks of what installs: the desktop entry's and the AppStream metainfo's validators,
  # the manual page's formatter and man itself, and a second SVG renderer for the scalable icon.
  desktop-file-utils appstream groff-base man-db librsvg2-bin
  # The benchmark scripts' test videos (bench/*.sh make them with gst-launch-1.0).
  gstreamer1.0-tools
  # clang-format 14, which keeps the code in the house style.
  clang-format
)

fuzz=(
  # clang and its libFuzzer and sanitizer runtimes, which only come as a recommendation of
  # clang's. The sanitizer builds with gcc need nothing more than gcc itself.
  clang libclang-rt-14-dev
)

package=(
  # The Debian package (scripts/package.sh) and its checker.
  debhelper dpkg-dev lintian
  # The clean Debian 12 it is tried on (scripts/package-test.sh; fresh-test.sh's too), and the
  # clips it plays there, made here with gst-launch-1.0.
  debootstrap gstreamer1.0-tools
)

usage() {
  echo "usage: scripts/setup.sh [--list] run|test|fuzz|package|ci..." >&2
  exit 2
}

list=0
if [ "${1:-}" = --list ]; then
  list=1
  shift
fi
[ $# -gt 0 ] || usage
packages=()
for profile in "$@"; do
  case $profile in
    run) packages+=("${run[@]}") ;;
    test) packages+=("${run[@]}" "${test[@]}") ;;
    fuzz) packages+=("${run[@]}" "${fuzz[@]}") ;;
    package) packages+=("${run[@]}" "${package[@]}") ;;
    ci) packages+=("${run[@]}" "${test[@]}" "${fuzz[@]}" "${package[@]}") ;;
    *) usage ;;
  esac
done
# Once each, in the order first named.
mapfile -t packages < <(printf '%s\n' "${packages[@]}" | awk '!seen[$0]++')

if [ "$list" -eq 1 ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"; }
missing=()
for entry in "${packages[@]}"; do
  IFS='|' read -r -a alternatives <<<"$entry"
  met=0
  for p in "${alternatives[@]}"; do
    if installed "$p"; then
      met=1
      break
    fi
  done
  [ "$met" -eq 1 ] || missing+=("${alternatives[0]}")
done
# An alternative's first choice may be named on its own too.
mapfile -t missing < <(printf '%s\n' "${missing[@]}" | awk 'NF && !seen[$0]++')
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
