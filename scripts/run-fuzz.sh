#!/usr/bin/env bash
# Fuzzes the regex engine for about a minute (FUZZ_SECONDS) under AddressSanitizer and
# UndefinedBehaviorSanitizer, starting from the kept corpus in fuzz/corpus. Fails on a crash, a
# sanitizer report, a broken invariant or an input slower than the per-input limit; the input
# that did it is left in build/fuzz/artifacts. New inputs go to a temporary folder that is
# removed afterwards, so a test run leaves the tree as it was; with --merge, those that add
# coverage are merged into fuzz/corpus, to be committed.
set -euo pipefail
cd "$(dirname "$0")/.."

merge=false
case "${1:-}" in
  --merge) merge=true ;;
  "") ;;
  *) echo "usage: $0 [--merge]" >&2; exit 2 ;;
esac

seconds=${FUZZ_SECONDS:-60}
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target regex_fuzz >/dev/null

fuzzer=build/fuzz/fuzz/regex_fuzz
artifacts=build/fuzz/artifacts
found=$(mktemp -d "${TMPDIR:-/tmp}/tolbrisk-fuzz.XXXXXX")
trap 'rm -rf "$found"' EXIT
mkdir -p "$artifacts"

# Bounded inputs keep a step-budget timeout well under the per-input limit even with the
# sanitizers; the outer timeout makes sure CI never waits on a wedged process.
limits=(-max_len=512 -timeout=20 -rss_limit_mb=2048 -dict=fuzz/regex.dict)
status=0
timeout -k 10 $((seconds + 120)) "$fuzzer" "${limits[@]}" -max_total_time="$seconds" \
  -print_final_stats=1 -artifact_prefix="$artifacts/" "$found" fuzz/corpus || status=$?

if $merge; then
  # Merge only what adds coverage, so the committed corpus stays small.
  timeout -k 10 300 "$fuzzer" "${limits[@]}" -merge=1 fuzz/corpus "$found" >/dev/null 2>&1 || true
  echo "fuzz corpus: $(ls fuzz/corpus | wc -l) inputs, $(du -sh --apparent-size fuzz/corpus | cut -f1)"
fi

if [ "$status" -ne 0 ]; then
  echo "regex_fuzz failed (exit $status); reproduce with: $fuzzer $artifacts/<file>" >&2
  exit "$status"
fi
echo "regex_fuzz: no crash in ${seconds}s"
