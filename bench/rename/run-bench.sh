#!/usr/bin/env bash
# Times tolbrisk's renaming pass side by side with a minimal C program doing the same work
# (rename_baseline.c) and with Debian's perl rename, each on a fresh tree of camera files:
#   flat-100k  100,000 files in one folder
#   tree-100k  100,000 files in 1,000 folders (-s)
#   flat-1m    1,000,000 files in one folder (slow to set up: only when asked for)
# The renaming is IMG_([0-9]+).JPG to Photo$1.jpg, ignoring case; every tool prints one line
# per file, which goes to a file on the same disk. Peak memory comes from /usr/bin/time.
#
#   bench/rename/run-bench.sh [SHAPE...]      (default: flat-100k tree-100k)
#   BENCH_DIR=/some/ext4/folder RUNS=5 bench/rename/run-bench.sh flat-1m
set -euo pipefail
cd "$(dirname "$0")/../.."
here=bench/rename
work=${BENCH_DIR:-/tmp/tolbrisk-bench}
runs=${RUNS:-3}
shapes=("$@")
[ ${#shapes[@]} -eq 0 ] && shapes=(flat-100k tree-100k)

for tool in hyperfine file-rename /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool (Debian: hyperfine, rename, time)"; exit 1; }
done
cmake --preset release >/dev/null
cmake --build --preset release -j 6 >/dev/null
mkdir -p "$work"
cc -O2 -o "$work/rename_baseline" "$here/rename_baseline.c"
tolbrisk=$PWD/build/release/src/app/tolbrisk
baseline=$work/rename_baseline
tree=$work/tree
log=$work/lines.txt

for shape in "${shapes[@]}"; do
  case $shape in
    flat-100k) make=(100000) recurse= ;;
    tree-100k) make=(100000 1000) recurse=-s ;;
    flat-1m) make=(1000000) recurse= ;;
    *) echo "unknown shape $shape"; exit 1 ;;
  esac
  prepare="python3 $here/make_tree.py $tree ${make[*]}"
  perl_files="find $tree -type f -print0"
  perl_rule='s/IMG_([0-9]+).JPG/Photo$1.jpg/gi'
  hyperfine --runs "$runs" --prepare "$prepare" --output "$log" --style basic \
    --export-json "$work/$shape.json" \
    -n "tolbrisk" "$tolbrisk -p -i$tree $recurse '-r0iIMG_([0-9]+).JPG' '-r0oPhoto\$1.jpg'" \
    -n "C baseline" "$baseline $tree" \
    -n "perl rename" "$perl_files | file-rename -0 -v -d '$perl_rule'" \
    -n "tolbrisk -o" "$tolbrisk -p -o -i$tree $recurse '-r0iIMG_([0-9]+).JPG' '-r0oPhoto\$1.jpg'" \
    -n "C baseline -o" "$baseline -o $tree" \
    -n "perl rename -n" "$perl_files | file-rename -0 -n -d '$perl_rule'" >/dev/null

  for mode in "" "-o"; do
    $prepare
    /usr/bin/time -f "%M" -o "$work/$shape$mode.rss" \
      "$tolbrisk" -p $mode "-i$tree" $recurse '-r0iIMG_([0-9]+).JPG' '-r0oPhoto$1.jpg' >"$log"
  done
  mkdir -p "$tree.empty"
  /usr/bin/time -f "%M" -o "$work/empty.rss" "$tolbrisk" -p "-i$tree.empty" '-r0iIMG_([0-9]+).JPG' '-r0oPhoto$1.jpg' >"$log"
  python3 "$here/summarize.py" "$work" "$shape" "${make[0]}"
done
rm -rf "$tree" "$tree.empty"
