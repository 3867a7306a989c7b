#!/usr/bin/env bash
# Fails when clang-format (.clang-format: the house style) would change any C++ file of the
# product, its tests, benchmarks or fuzzers, and names each such file with the first lines it
# would change. Run by scripts/test.sh; `clang-format -i FILE` applies the style.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ! clang-format --dry-run --Werror "${files[@]}" 2>"$report"; then
  grep -E '^[^ ].*(error|warning):' "$report" | head -20 >&2
  echo "check-format: the files above differ from the house style (clang-format -i FILE)" >&2
  exit 1
fi
