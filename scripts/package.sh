#!/usr/bin/env bash
# Makes the release packages into dist/: from the Linux release build the Debian package and the
# portable archive, from the Windows build the zip, and SHA256SUMS over the three.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh package
rm -rf dist
mkdir dist
for preset in release windows; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" >/dev/null
  # CPack keeps its scratch folder beside the packages, so they are made apart and copied.
  made="build/$preset/packages"
  rm -rf "$made"
  cpack --config "build/$preset/CPackConfig.cmake" -B "$PWD/$made" >/dev/null
  find "$made" -maxdepth 1 -type f -exec cp {} dist/ \;
done
(cd dist && sha256sum -- * >SHA256SUMS)
echo "packages in dist/:"
ls dist
