#!/usr/bin/env bash
# Rewrites tests/regex/data/known-differences.tsv from a conformance run of the current engine:
# ids that now agree go, new disagreements come in with compare.py's category as reason,
# listed ids keep their reasons. Pass --fresh to give every id its category anew.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=build/conf
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j4 --target regex_probe >/dev/null
python3 tests/regex/conformance_check.py \
  --probe "$build/tools/regex_probe/regex_probe" \
  --cases tests/regex/data/dotnet-tests.jsonl \
  --known tests/regex/data/known-differences.tsv \
  --work "$build/conformance" --update "$@"
