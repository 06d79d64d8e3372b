#!/usr/bin/env bash
# Times tolbrisk's renaming pass side by side with a minimal C program doing the same work
# (rename_baseline.c) and with Debian's perl rename, each on a fresh tree of camera files:
#   flat-100k   100,000 files in one folder
#   tree-100k   100,000 files in 1,000 folders (-s)
#   flat-1m     1,000,000 files in one folder
#   tree-1m     1,000,000 files in 1,000 folders (-s)
#   taken-100k  100,000 files whose new names are all taken already: every file is skipped
#   taken-1m    the same with 1,000,000 files
#   chain-1m    500,000 files IMG_0000001.JPG beside 500,000 Photo0000001.jpg, renamed Photo to
#               Done and IMG to Photo: about half the targets are names the pass has vacated
#               just before, the others are still held (a preview's hardest case to play)
# Each shape runs on every folder of FILESYSTEMS (default: one on the repository's disk and one
# on tmpfs). The renaming is IMG_([0-9]+).JPG to Photo$1.jpg, ignoring case; every tool prints
# one line per file, which goes to a file on the same file system. Real runs get a fresh tree
# before each timing; previews and all-skipped runs change nothing and share one. Peak memory
# comes from /usr/bin/time.
#
# REAL=0 leaves out the real runs of the flat and tree shapes, which need a fresh tree each time
# (on a million files, minutes of setting up per run).
#
#   bench/rename/run-bench.sh [SHAPE...]      (default: flat-100k tree-100k taken-100k)
#   RUNS=5 FILESYSTEMS="/mnt/ext4/bench /dev/shm/bench" bench/rename/run-bench.sh flat-1m chain-1m
set -euo pipefail
cd "$(dirname "$0")/../.."
here=bench/rename
runs=${RUNS:-5}
read -r -a filesystems <<<"${FILESYSTEMS:-$PWD/build/bench-trees /dev/shm/tolbrisk-bench}"
shapes=("$@")
[ ${#shapes[@]} -eq 0 ] && shapes=(flat-100k tree-100k taken-100k)

for tool in hyperfine file-rename /usr/bin/time; do
  command -v "$tool" >/dev/null || { echo "missing $tool (Debian: hyperfine, rename, time)"; exit 1; }
done
cmake --preset release >/dev/null
cmake --build --preset release -j 6 >/dev/null
tolbrisk=$PWD/build/release/src/app/tolbrisk
camera=('-r0iIMG_([0-9]+).JPG' '-r0oPhoto$1.jpg')
chain=('-r0iPhoto([0-9]+).jpg' '-r0oDone$1.jpg' '-r1iIMG_([0-9]+).JPG' '-r1oPhoto$1.jpg')

# Peak memory of one run, in KiB, into $work/NAME.rss.
peak() {
  local name=$1
  shift
  /usr/bin/time -f "%M" -o "$work/$name.rss" "$@" >"$log"
}

for work in "${filesystems[@]}"; do
  mkdir -p "$work"
  cc -O2 -o "$work/rename_baseline" "$here/rename_baseline.c"
  baseline=$work/rename_baseline
  tree=$work/tree
  log=$work/lines.txt
  fs=$(findmnt -f -n -o FSTYPE --target "$work")
  mkdir -p "$tree.empty"
  peak empty "$tolbrisk" -p "-i$tree.empty" "${camera[@]}"

  for shape in "${shapes[@]}"; do
    taken=
    case $shape in
      flat-100k) make=(100000) recurse= ;;
      tree-100k) make=(100000 1000) recurse=-s ;;
      flat-1m) make=(1000000) recurse= ;;
      tree-1m) make=(1000000 1000) recurse=-s ;;
      chain-1m) make=(500000) recurse= taken=--taken ;;
      taken-100k) make=(100000) recurse= taken=--taken ;;
      taken-1m) make=(1000000) recurse= taken=--taken ;;
      *) echo "unknown shape $shape"; exit 1 ;;
    esac
    prepare="python3 $here/make_tree.py $tree ${make[*]} $taken"
    run="$tolbrisk -p -i$tree $recurse"
    out="$work/$shape"
    $prepare
    case $shape in
      flat-* | tree-*)
        # perl rename takes minutes on a million files: it is timed on the smaller shapes only.
        perl_files="find $tree -type f -print0"
        perl_rule='s/IMG_([0-9]+).JPG/Photo$1.jpg/gi'
        perl_preview=() perl_real=()
        if [ "${make[0]}" -le 100000 ]; then
          perl_preview=(-n "perl rename -n" "$perl_files | file-rename -0 -n -d '$perl_rule'")
          perl_real=(-n "perl rename" "$perl_files | file-rename -0 -v -d '$perl_rule'")
        fi
        hyperfine --runs "$runs" --output "$log" --style basic --export-json "$out.preview.json" \
          -n "tolbrisk -o" "$run -o '${camera[0]}' '${camera[1]}'" \
          -n "C baseline -o" "$baseline -o $tree" "${perl_preview[@]}" >/dev/null
        peak "$shape-o" $run -o "${camera[@]}"
        rm -f "$out.json"
        if [ "${REAL:-1}" != 0 ]; then
          hyperfine --runs "$runs" --prepare "$prepare" --output "$log" --style basic --export-json "$out.json" \
            -n "tolbrisk" "$run '${camera[0]}' '${camera[1]}'" \
            -n "C baseline" "$baseline $tree" "${perl_real[@]}" >/dev/null
          $prepare
          peak "$shape" $run "${camera[@]}"
        fi
        ;;
      taken-*)
        hyperfine --runs "$runs" --output "$log" --style basic --export-json "$out.json" \
          -n "tolbrisk" "$run '${camera[0]}' '${camera[1]}'" \
          -n "C baseline" "$baseline $tree" >/dev/null
        peak "$shape" $run "${camera[@]}"
        ;;
      chain-*)
        hyperfine --runs "$runs" --output "$log" --style basic --export-json "$out.preview.json" \
          -n "tolbrisk -o" "$run -o '${chain[0]}' '${chain[1]}' '${chain[2]}' '${chain[3]}'" \
          -n "C baseline -o" "$baseline -o $tree" >/dev/null
        peak "$shape-o" $run -o "${chain[@]}"
        ;;
    esac
    python3 "$here/summarize.py" "$work" "$shape" "$fs"
  done
  rm -rf "$tree" "$tree.empty"
done
