#!/usr/bin/env bash
# Builds the fuzzing harnesses (build-fuzz/, clang with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each for SECONDS on its corpus, one after another.
# Fails when any harness finds a crash, a sanitizer report, a leak, a hang (over 30 s for one
# input, or PUMO_FUZZ_TIMEOUT seconds: on a machine busy with other work an input can wait
# that long for a core) or an allocation over its limit; the input that did it is left in the output folder.
#
#   fuzz/run.sh SECONDS [HARNESS...]
#
# The checked-in corpus (fuzz/corpus/<harness>) is only read: new finds go to a folder of their
# own, a temporary one unless PUMO_FUZZ_OUT names one to keep (then <out>/<harness>/ holds the
# finds and <out>/<harness>.log the fuzzer's output). Merging finds into the corpus is a step
# of its own (see README.md).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: fuzz/run.sh SECONDS [HARNESS...]}
shift
harnesses=("$@")
[ ${#harnesses[@]} -gt 0 ] || harnesses=(save_file settings frame name keys diary_file raise_request)

# PUMO_FUZZ_NO_BUILD=1 runs what build-fuzz holds, so that several runs may share it at once.
if [ "${PUMO_FUZZ_NO_BUILD:-}" != 1 ]; then
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DPUMO_FUZZ=ON -DPUMO_BENCH=OFF \
  -DPUMO_TESTS=OFF -DPUMO_RUNTIME_DIR="$PWD/build-fuzz/run" >/dev/null
cmake --build build-fuzz --target pumo_fuzzers --parallel "$(nproc)"
fi

out=${PUMO_FUZZ_OUT:-}
if [ -z "$out" ]; then
  out=$(mktemp -d)
  trap 'rm -rf "$out"' EXIT
fi
mkdir -p "$out"

# The largest single allocation each harness may make, in MB: a save file gets a few (the
# largest picture of the view is 2.7 MB); a frame may be a million pixels, and the dialogs'
# harness runs Qt's own buffers, as does SQLite's page cache for the diary.
declare -A malloc_limit=([save_file]=8 [name]=8 [keys]=16 [frame]=64 [settings]=64 [diary_file]=64 [raise_request]=8)

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp
failed=()
printf '%-10s %10s %8s %6s %6s %6s  %s\n' harness execs exec/s cov ft corpus result
for h in "${harnesses[@]}"; do
  mkdir -p "$out/$h"
  log="$out/$h.log"
  status=0
  build-fuzz/fuzz/${h}_fuzzer -max_total_time="$seconds" -timeout="${PUMO_FUZZ_TIMEOUT:-30}" \
    -malloc_limit_mb="${malloc_limit[$h]}" -rss_limit_mb=3072 -print_final_stats=1 \
    -artifact_prefix="$out/$h-" "$out/$h" "fuzz/corpus/$h" >"$log" 2>&1 || status=$?
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+.*cov: ' "$log" | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  corp=$(sed -n 's/.* corp: \([0-9]*\)\/.*/\1/p' <<<"$last")
  result=ok
  if [ "$status" -ne 0 ]; then
    result="FAILED (exit $status): $(grep -m1 -E 'ERROR|SUMMARY' "$log" || true)"
    failed+=("$h")
  fi
  printf '%-10s %10s %8s %6s %6s %6s  %s\n' "$h" "${execs:--}" "${rate:--}" "${cov:--}" \
    "${ft:--}" "${corp:--}" "$result"
  if [ "$status" -ne 0 ]; then
    grep -E -A40 'ERROR|SUMMARY|deadly signal|timeout' "$log" | head -60 >&2 || true
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing failed: ${failed[*]}" >&2
  exit 1
fi
