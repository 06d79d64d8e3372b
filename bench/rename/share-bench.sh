#!/usr/bin/env bash
# Requests and time on a share: bench/rename/counting_share.c, a FUSE layer over a local folder
# that counts each request by kind, waits LATENCY_US (default 0) per request as a network round
# trip, and refuses RENAME_NOREPLACE (as Linux NFS is reported to) or hard links when told. For
# each shape it prints the requests of one run (in all, a folder, a file; those that write), and
# its time (libfuse makes a plain file that mknod asks for by a create and a release: a claim
# is two requests here, one on NFS):
#   preview           -o on 1,000 files in 100 folders
#   real-noreplace    a real run of 1,000 files in 100 folders where RENAME_NOREPLACE is taken
#   real-link         the same where it is refused (moves by link and unlink)
#   real-claim        the same where hard links are refused too (moves onto a claim)
# Needs root, /dev/fuse and libfuse3-dev; says which is missing otherwise.
#
# JOBS=-j16 runs it with folders in parallel; CONCURRENT=1 lets the share answer many requests at
# once, as a real one does (without it, one at a time: -j then gains nothing).
#
#   sudo LATENCY_US=200 [CONCURRENT=1] [JOBS=-j16] bench/rename/share-bench.sh [SHAPE...]
set -euo pipefail
cd "$(dirname "$0")/../.."
[ "$(id -u)" -eq 0 ] || { echo "skipped: mounting with FUSE takes root"; exit 0; }
[ -w /dev/fuse ] || { echo "skipped: no usable /dev/fuse"; exit 0; }
pkg-config --exists fuse3 || { echo "skipped: libfuse3-dev is missing (Debian: libfuse3-dev)"; exit 0; }
shapes=("$@")
[ ${#shapes[@]} -eq 0 ] && shapes=(preview real-noreplace real-link real-claim)
cmake --preset release >/dev/null
cmake --build --preset release -j 4 >/dev/null
tolbrisk=$PWD/build/release/src/app/tolbrisk
work=$(mktemp -d)
trap 'umount "$work/mnt" 2>/dev/null || true; rm -rf "$work"' EXIT
# shellcheck disable=SC2046
cc -O2 -o "$work/counting_share" bench/rename/counting_share.c $(pkg-config --cflags --libs fuse3)
mkdir "$work/source" "$work/mnt"
files=1000 folders=100

for shape in "${shapes[@]}"; do
  options=() arguments=(-s '-r0iIMG_([0-9]+).JPG' '-r0oPhoto$1.jpg')
  case $shape in
    preview) arguments+=(-o) ;;
    real-noreplace) ;;
    real-link) options=(--refuse-noreplace) ;;
    real-claim) options=(--refuse-noreplace --refuse-links) ;;
    *) echo "unknown shape $shape"; exit 1 ;;
  esac
  python3 bench/rename/make_tree.py "$work/source/tree" "$files" "$folders"
  "$work/counting_share" "$work/source" "$work/mnt" "$work/counts" --latency-us "${LATENCY_US:-0}" \
    ${CONCURRENT:+--concurrent} "${options[@]}" &
  for _ in $(seq 50); do mountpoint -q "$work/mnt" && break; sleep 0.1; done
  start=$(date +%s%N)
  "$tolbrisk" ${JOBS:+"$JOBS"} -p "-i$work/mnt/tree" "${arguments[@]}" >/dev/null
  end=$(date +%s%N)
  umount "$work/mnt"
  wait
  awk -v shape="$shape" -v files="$files" -v folders="$folders" -v ms="$(((end - start) / 1000000))" '
    $1 == "total" { total = $2 } $1 == "writing" { writing = $2 }
    $1 != "total" && $1 != "writing" { kinds = kinds " " $1 " " $2 }
    END { printf "%-15s %6d requests, %5.2f a folder or %5.2f a file, %d writing, %d ms:%s\n",
          shape, total, total / folders, total / files, writing, ms, kinds }' "$work/counts"
done
