#!/usr/bin/env bash
# Builds the Debian package of the game into dist/ (or the folder given as $1) and checks it
# with lintian, failing on any error or warning it reports.
#
# The Debian tools write their results beside the source folder and leave their work in
# debian/, so the package is built from a copy of the checkout (its files as they are now,
# committed or not) in build-package/, a folder git ignores.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$(realpath -m "${1:-dist}")

scripts/setup.sh package

# The package carries the version the program reports: a new version needs its changelog
# entry (dch -v VERSION), which says what the package brings.
version=$(sed -n 's/^project(pumo VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
packaged=$(dpkg-parsechangelog -S Version)
if [ "$version" != "$packaged" ]; then
  echo "debian/changelog is at $packaged but CMakeLists.txt at $version:" \
       "add an entry with 'dch -v $version'" >&2
  exit 1
fi

work=$root/build-package
source=$work/pumo-$version
rm -rf "$work"
mkdir -p "$source"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  # Tracked and new files, without what git ignores (builds, the pet in run/) or what was
  # deleted and not yet committed.
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar --null -T - -cf - | tar -xf - -C "$source"
else
  tar --exclude='./build*' --exclude=./run --exclude=./dist -cf - . | tar -xf - -C "$source"
fi

# debhelper gives the build a HOME of its own, which would hide the compiler cache: name the
# cache folder before it does.
if command -v ccache >/dev/null; then
  CCACHE_DIR=${CCACHE_DIR:-$(ccache --get-config cache_dir)}
  export CCACHE_DIR
fi

(cd "$source" && DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" \
  dpkg-buildpackage -b -us -uc -J"$(nproc)")

mkdir -p "$out"
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
changes=$work/pumo_${version}_$arch.changes
# Every package the build made (the game and its debugging symbols), by the list it wrote.
sed -n '/^Files:/,/^[^ ]/s/^ .* \(\S*\.deb\)$/\1/p' "$changes" |
  while read -r deb; do cp "$work/$deb" "$out/"; done
echo "Built $out/pumo_${version}_$arch.deb"

lintian --info --display-info --fail-on error,warning "$changes"
