#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test. Under CI (CI=true) the tests run a
# second time in a build with AddressSanitizer and UndefinedBehaviorSanitizer, and the tests of
# the threaded code a third time with ThreadSanitizer; then each fuzzing harness runs for a minute,
# and the Debian package is built, checked with lintian and played on a clean Debian 12; last,
# the README's two commands are followed on a fresh Debian 12 (scripts/fresh-test.sh).
#
# The tests get the same environment whoever runs them: CTest runs each one through
# tests/support/pinned-environment (locale, time zone, folders, display, sound server, umask);
# the same umask and a UTF-8 locale are set here for the scripts' own tools.
set -euo pipefail
cd "$(dirname "$0")/.."
umask 022
export LC_ALL=C.UTF-8
# The tests' tools; under CI also the fuzzers' clang and the packaging tools, and the fuzzers'
# clang wherever the sanitizer builds run (fuzz/run.sh is among them).
profiles=(test)
[ "${PUMO_SANITIZE:-}" = "1" ] && profiles+=(fuzz)
[ "${CI:-}" = "true" ] && profiles=(ci)
scripts/setup.sh "${profiles[@]}"
export QT_QPA_PLATFORM=offscreen
# Each build and its tests' options are in CMakePresets.json. The tests and benchmarks are
# asked for by name (the preset "tests"): a build folder that ./scripts/run.sh configured
# without them keeps that choice in its cache otherwise.
# The house style first: a file clang-format would change fails the run before anything builds.
scripts/check-format.sh
scripts/build.sh --preset tests
ctest --preset tests --parallel "$(nproc)"
if [ "${CI:-}" = "true" ] || [ "${PUMO_SANITIZE:-}" = "1" ]; then
  # A Debug build under AddressSanitizer and UndefinedBehaviorSanitizer, in build-asan/.
  scripts/build.sh --preset asan
  ctest --preset asan --parallel "$(nproc)"
  # The threaded tests under ThreadSanitizer, in build-tsan/. The libraries below our code are
  # not instrumented; what that means, and any report left from inside one of them with the
  # reason it is not ours, is in tests/tsan.supp.
  scripts/build.sh --preset tsan
  ctest --preset tsan --parallel "$(nproc)"
  # The real sound devices: the sound libraries start threads of their own, which the first
  # run's options cannot follow, so these run with the libraries listed instead
  # (tests/tsan-devices.supp), one at a time.
  ctest --preset tsan-devices
  # Every parser of outside input, a minute each under libFuzzer from its checked-in corpus
  # (read only: new finds go to a temporary folder). Fails on any crash, sanitizer report, leak,
  # hang or oversized allocation, and prints each harness's executions and coverage.
  fuzz/run.sh "${PUMO_FUZZ_SECONDS:-60}"
fi
if [ "${CI:-}" = "true" ]; then
  # The package, its compilation mostly from the compiler cache of the last package build, then
  # installed with apt in a debootstrap chroot and played: four minutes or so in all.
  scripts/package.sh
  scripts/package-test.sh
  # A fresh Debian 12 with git alone: the README's ./scripts/run.sh and ./scripts/test.sh as a
  # new player runs them, with an empty environment. About a quarter of an hour, the compiler's
  # work mostly taken from the cache the builds above filled.
  scripts/fresh-test.sh
fi
