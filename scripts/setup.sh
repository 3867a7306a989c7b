#!/usr/bin/env bash
# Installs the Debian 12 packages the game needs to build, run and test, if any is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  # A compiler cache: rebuilds in several checkouts (the sanitizer builds, the package, a fresh
  # system's build in scripts/fresh-test.sh) compile each file once.
  ccache
  qt6-base-dev libgl-dev
  # The diary: its SQLite database through Qt SQL, and its charts (whose CMake package asks
  # for OpenGL's headers).
  libqt6sql6-sqlite qt6-charts-dev libqt6opengl6-dev
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav gstreamer1.0-tools
  portaudio19-dev libasound2-dev libjpeg62-turbo-dev
  libgtest-dev libgmock-dev libbenchmark-dev libfftw3-dev
  fonts-noto-cjk qt6-translations-l10n
  xvfb openbox x11-utils xdotool x11-xkb-utils
  # The sound tests' private server (tests/support/sound-session), the ALSA "pulse" device that
  # reaches it, and a voice to play into it.
  pulseaudio pulseaudio-utils libasound2-plugins espeak-ng
  # A clock that runs fast for the program killed while it saves, without touching the system's.
  faketime
  # The checks of what installs: the desktop entry's and the AppStream metainfo's validators,
  # the manual page's formatter and man itself, and a second SVG renderer for the scalable icon.
  desktop-file-utils appstream groff-base man-db librsvg2-bin
  # The fuzzing harnesses (fuzz/): clang and its libFuzzer and sanitizer runtimes, which only
  # come as a recommendation of clang's.
  clang libclang-rt-14-dev
  # The Debian package (scripts/package.sh), its checker, and the clean Debian 12 it is tried on
  # (scripts/package-test.sh).
  debhelper dpkg-dev lintian debootstrap
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
