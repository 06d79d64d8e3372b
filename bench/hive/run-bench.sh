#!/usr/bin/env bash
# Times one menu registration (-e, answered Y) against a hive file of many keys, the whole
# process, read and save included, and shows its peak memory.
#
#   bench/hive/run-bench.sh [KEYS...]          (default: 10000 100000)
#   TOLBRISK=/path/to/tolbrisk RUNS=5 bench/hive/run-bench.sh 100000
set -euo pipefail
cd "$(dirname "$0")/../.."
here=bench/hive
work=${BENCH_DIR:-/tmp/tolbrisk-hive-bench}
runs=${RUNS:-3}
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(10000 100000)

for tool in hyperfine /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool (Debian: hyperfine, time)"; exit 1; }
done
if [ -z "${TOLBRISK:-}" ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j 6 >/dev/null
  TOLBRISK=$PWD/build/release/src/app/tolbrisk
fi
mkdir -p "$work/tolbrisk"
hive=$work/tolbrisk/HKEY_CLASSES_ROOT.reg

for keys in "${sizes[@]}"; do
  prepare="python3 $here/make_hive.py $hive $keys"
  run="printf y | XDG_DATA_HOME=$work $TOLBRISK -p -eBench >/dev/null"
  $prepare
  echo "== $keys keys, $(($(wc -c <"$hive") / 1024)) KiB"
  hyperfine --runs "$runs" --prepare "$prepare" "$run"
  $prepare
  /usr/bin/time -f "peak memory: %M KiB" bash -c "$run"
done
