#!/usr/bin/env bash
# Counts the requests tolbrisk sends to a volume, as a share would receive them: an exFAT image
# mounted by exfat-fuse in its debug mode, which logs every request the kernel passes on. Prints
# them by kind for a preview of 1,000 files in 100 folders and a real run of 2,000 files in 20
# folders (-s), beside the floor's (bench/rename/rename_baseline.c: -o, and -u, the unsafe
# check-then-move such a volume allows). Needs root, /dev/fuse, a free loop device and the
# exfatprogs and exfat-fuse packages; says which is missing otherwise.
#
#   sudo bench/rename/count-requests.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
[ "$(id -u)" -eq 0 ] || { echo "skipped: mounting with FUSE takes root"; exit 0; }
[ -w /dev/fuse ] || { echo "skipped: no usable /dev/fuse"; exit 0; }
for tool in mkfs.exfat mount.exfat-fuse losetup; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is missing (Debian: exfatprogs, exfat-fuse)"; exit 0; }
done
cmake --preset release >/dev/null
cmake --build --preset release -j 4 >/dev/null
tolbrisk=$PWD/build/release/src/app/tolbrisk
work=$(mktemp -d)
loop=
cleanup() {
  umount "$work/mnt" 2>/dev/null || true
  [ -n "$loop" ] && losetup -d "$loop" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cc -O2 -o "$work/rename_baseline" bench/rename/rename_baseline.c
mkdir "$work/mnt"
truncate -s 256M "$work/volume.img"
mkfs.exfat "$work/volume.img" >/dev/null
loop=$(losetup -f --show "$work/volume.img")
mount.exfat-fuse -d "$loop" "$work/mnt" >"$work/requests.log" 2>&1 &
for _ in $(seq 50); do mountpoint -q "$work/mnt" && break; sleep 0.1; done
tree=$work/mnt/tree
camera=('-r0iIMG_([0-9]+).JPG' '-r0oPhoto$1.jpg')

# count LABEL FILES COMMAND...: the requests of one run, by kind, on the volume's caches dropped.
count() {
  local label=$1
  shift
  sync
  echo 3 >/proc/sys/vm/drop_caches
  sleep 0.3
  local start
  start=$(wc -l <"$work/requests.log")
  "$@" >/dev/null
  sleep 0.5
  tail -n +"$((start + 1))" "$work/requests.log" | grep -o 'opcode: [A-Z_]*' | cut -d' ' -f2 | sort | uniq -c |
    sort -nr | awk -v label="$label" '{ total += $1; kinds = kinds " " $2 " " $1 } END { printf "%-22s %6d:%s\n", label, total, kinds }'
}

python3 bench/rename/make_tree.py "$tree" 1000 100
count "preview 1000/100" "$tolbrisk" -p "-i$tree" -s "${camera[@]}" -o
count "floor preview" "$work/rename_baseline" -o "$tree"
python3 bench/rename/make_tree.py "$tree" 2000 20
count "real run 2000/20" "$tolbrisk" -p "-i$tree" -s "${camera[@]}"
python3 bench/rename/make_tree.py "$tree" 2000 20
count "floor check-then-move" "$work/rename_baseline" -u "$tree"
