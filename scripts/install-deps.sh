#!/usr/bin/env bash
# Installs, from Debian's packages, whatever this machine lacks to build and test Tolbrisk
# (with the argument build: only what building the program takes; with package: what making
# the release packages takes).
# Does nothing (and needs no network) when everything is already there.
set -euo pipefail

build=(cmake ninja-build g++)
package=("${build[@]}" g++-mingw-w64-x86-64-posix dpkg-dev file nsis unzip python3-yaml)
packages=(
  "${package[@]}" python3                 # the build and the packages
  lintian groff-base                      # checking the packages and the manual page
  python3-jsonschema                      # the winget and Scoop manifests against their schemas
  libgtest-dev libgmock-dev               # unit tests
  nlohmann-json3-dev                      # JSON in the regex conformance probe
  mono-mcs                                # the .NET reference engine for the differential test
  wine wine64                             # the Windows build, tested under Wine
  tmux                                    # the Windows console prompt, driven under Wine
  exfatprogs exfat-fuse bindfs            # real FUSE mounts (exFAT, bindfs) for the rename tests
  strace                                  # proving that a preview sends no writing system call
  hyperfine rename time                   # the renaming benchmark, bench/rename/run-bench.sh
  libfuse3-dev                            # the counting share of bench/rename/share-bench.sh
  clang libclang-rt-14-dev                # the fuzzer
  libbenchmark-dev libpcre2-dev           # the regex benchmark
)

case "${1:-}" in
  build) packages=("${build[@]}") ;;
  package) packages=("${package[@]}") ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -ne 0 ]; then sudo=sudo; else sudo=; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
