#!/usr/bin/env bash
# Makes the release packages into dist/: from the Linux release build the Debian package and the
# portable archive, from the Windows build the zip and the per-user installer, SHA256SUMS over
# the four, and from those sums the winget and Scoop manifests in dist/manifests/.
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

# The installer holds the zip's own files, and the helper it runs for PATH and Explorer entries.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/windows/CMakeCache.txt)
setup_files=build/windows/setup-files
rm -rf "$setup_files"
unzip -q "dist/tolbrisk-$version-windows-x64.zip" -d "$setup_files"
makensis -V2 -DVERSION="$version" -DPROGRAM_DIR="$PWD/$setup_files/tolbrisk-$version-windows-x64" \
  -DHELPER="$PWD/build/windows/packaging/windows/setup-helper.exe" \
  -DOUTFILE="$PWD/dist/tolbrisk-$version-windows-x64-setup.exe" packaging/windows/installer.nsi >/dev/null

(cd dist && sha256sum -- * >SHA256SUMS)
python3 packaging/write_manifests.py dist
echo "packages in dist/:"
ls dist
