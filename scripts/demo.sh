#!/usr/bin/env bash
# Builds Tolbrisk and previews the renaming of the sample camera folder: -o only reports,
# so nothing changes; -p does not wait for a key at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh build
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" >/dev/null
./build/release/src/app/tolbrisk -iexamples/camera -o -p '-r0iIMG_([0-9]+)\.JPG' '-r0o2$1.jpg' '-r1iST(.)_([0-9]+)\.JPG' '-r1o2$2$1.jpg'
