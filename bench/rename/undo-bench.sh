#!/usr/bin/env bash
# Times an undo beside the run it undoes, on a fresh tree of camera files: each round renames
# the tree with its output kept in a file, as a user keeps it, then undoes it from that file,
# which puts the tree back as it was for the next round. Peak memory of both comes from
# /usr/bin/time; the undo's should grow with the lines it moves back, not with the file's size.
#   flat-1m   1,000,000 files in one folder
#   tree-1m   1,000,000 files in 1,000 folders (-s)
#   flat-100k, tree-100k  the same with 100,000 files
#
#   bench/rename/undo-bench.sh [SHAPE...]     (default: flat-1m tree-1m)
#   RUNS=5 FILESYSTEMS="/mnt/ext4/bench /dev/shm/bench" bench/rename/undo-bench.sh flat-1m
set -euo pipefail
cd "$(dirname "$0")/../.."
here=bench/rename
runs=${RUNS:-3}
read -r -a filesystems <<<"${FILESYSTEMS:-$PWD/build/bench-trees /dev/shm/tolbrisk-bench}"
shapes=("$@")
[ ${#shapes[@]} -eq 0 ] && shapes=(flat-1m tree-1m)

command -v /usr/bin/time >/dev/null || { echo "missing /usr/bin/time (Debian: time)"; exit 1; }
cmake --preset release >/dev/null
cmake --build --preset release -j 4 >/dev/null
tolbrisk=$PWD/build/release/src/app/tolbrisk

# Seconds and peak KiB of one run, its output into the file named first.
measure() {
  local output=$1
  shift
  /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >"$output"
  cat "$work/time.txt"
}

printf '%-10s %-6s %5s %9s %9s %9s %9s %7s %9s\n' shape fs round run_s undo_s run_kib undo_kib ratio log_mib
for work in "${filesystems[@]}"; do
  mkdir -p "$work"
  tree=$work/tree
  fs=$(findmnt -f -n -o FSTYPE --target "$work")
  for shape in "${shapes[@]}"; do
    case $shape in
      flat-100k) make=(100000) recurse= ;;
      tree-100k) make=(100000 1000) recurse=-s ;;
      flat-1m) make=(1000000) recurse= ;;
      tree-1m) make=(1000000 1000) recurse=-s ;;
      *) echo "unknown shape $shape"; exit 1 ;;
    esac
    python3 "$here/make_tree.py" "$tree" "${make[@]}"
    for round in $(seq "$runs"); do
      read -r run_s run_kib < <(measure "$work/rename.log" "$tolbrisk" -p "-i$tree" $recurse \
        '-r0iIMG_([0-9]+).JPG' '-r0oPhoto$1.jpg')
      read -r undo_s undo_kib < <(measure "$work/undo.log" "$tolbrisk" -p "-u$work/rename.log")
      moved=$(grep -c ' > Undo > ' "$work/undo.log" || true)
      renamed=$(grep -c ' > RegEx 1 > ' "$work/rename.log" || true)
      [ "$moved" = "$renamed" ] || { echo "undo moved $moved of $renamed files back"; exit 1; }
      log_mib=$(($(stat -c %s "$work/rename.log") / 1048576))
      printf '%-10s %-6s %5s %9s %9s %9s %9s %7s %9s\n' "$shape" "$fs" "$round" "$run_s" "$undo_s" \
        "$run_kib" "$undo_kib" "$(awk -v u="$undo_s" -v r="$run_s" 'BEGIN { printf "%.2f", u / r }')" "$log_mib"
    done
    rm -rf "$tree"
  done
  rm -f "$work/rename.log" "$work/undo.log" "$work/time.txt"
done
