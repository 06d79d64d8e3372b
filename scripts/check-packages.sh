#!/usr/bin/env bash
# Checks the packages that scripts/package.sh made in dist/ as a user meets them: the Debian
# package's files, control fields and lintian's verdict, its program run on the sample folder;
# the portable archive's program, linked to nothing but the C library, run from an empty folder;
# the zip's tolbrisk.exe under Wine, with its version resource and manifest; the checksums.
set -euo pipefail
cd "$(dirname "$0")/.."

fail() {
  echo "package check failed: $*"
  exit 1
}

source scripts/wine-env.sh  # Wine starts while the Linux packages are checked
work="$tolbrisk_wine_root/packages"  # removed with the Wine prefix
mkdir -p "$work/empty"
cp -r examples/camera "$work/camera"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build/release/CMakeCache.txt 2>/dev/null || true)
[ -n "$version" ] || fail "no release build to take the version from: run scripts/package.sh first"
release=${version%.*}  # the banner names major and minor alone
deb=dist/tolbrisk_${version}_amd64.deb
tgz=dist/tolbrisk-${version}-linux-x64.tar.gz
zip=dist/tolbrisk-${version}-windows-x64.zip

# The camera example's six renames, each as the file's name, the pattern and the new name.
expected_renames="IMG_0042.JPG > RegEx 1 > 20042.jpg
IMG_0043.JPG > RegEx 1 > 20043.jpg
IMG_0044.JPG > RegEx 1 > 20044.jpg
IMG_0045.JPG > RegEx 1 > 20045.jpg
STA_0046.JPG > RegEx 2 > 20046A.jpg
STB_0047.JPG > RegEx 2 > 20047B.jpg"

# Runs the program (the command given) from the empty folder on the copy of the sample folder,
# previewing the camera example, and checks its banner and its renaming lines.
checkCameraRun() {
  local what=$1
  shift
  local output
  output=$(cd "$work/empty" && "$@" -i../camera -o -p '-r0iIMG_([0-9]+)\.JPG' '-r0o2$1.jpg' \
    '-r1iST(.)_([0-9]+)\.JPG' '-r1o2$2$1.jpg' | tr -d '\r') || fail "$what ended with exit code $?"
  [ "$(head -n1 <<<"$output")" = "Tolbrisk v$release Copyright (c) 2026 the Tolbrisk authors" ] ||
    fail "$what wrote the banner: $(head -n1 <<<"$output")"
  local renames
  renames=$(grep ' > RegEx ' <<<"$output" | sed 's|.*[/\\]\([^/\\]* > RegEx \)|\1|' | sort)
  [ "$renames" = "$expected_renames" ] || fail "$what previewed:"$'\n'"$renames"
  [ -z "$(ls -A "$work/empty")" ] && [ "$(ls "$work/camera" | wc -l)" = 7 ] ||
    fail "$what changed a folder with -o"
}

echo "checking $deb"
# The files, not the folders, that the package holds.
[ "$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print $NF}' | sort)" = "./usr/bin/tolbrisk
./usr/share/doc/tolbrisk/CHANGELOG.md
./usr/share/doc/tolbrisk/LICENSE
./usr/share/doc/tolbrisk/README.md
./usr/share/doc/tolbrisk/changelog.gz
./usr/share/doc/tolbrisk/copyright
./usr/share/man/man1/tolbrisk.1.gz" ] || fail "$deb holds:"$'\n'"$(dpkg-deb -c "$deb")"
[ "$(dpkg-deb -f "$deb" Package Version Architecture Section)" = "Package: tolbrisk
Version: $version
Architecture: amd64
Section: utils" ] || fail "$deb has the control fields:"$'\n'"$(dpkg-deb -f "$deb")"
grep -Eqx 'libc6 \(>= [0-9.]+\)' <<<"$(dpkg-deb -f "$deb" Depends)" ||
  fail "$deb depends on: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -x "$deb" "$work/deb"
checkCameraRun "the program of $deb" "$work/deb/usr/bin/tolbrisk"
man_warnings=$(zcat "$work/deb/usr/share/man/man1/tolbrisk.1.gz" | groff -ww -z -man 2>&1)
[ -z "$man_warnings" ] || fail "the manual page of $deb: $man_warnings"
zcat "$work/deb/usr/share/man/man1/tolbrisk.1.gz" | grep -q "^\.TH TOLBRISK 1 .*\"Tolbrisk $version\"" ||
  fail "the manual page of $deb does not name version $version"
# What lintian says of the package is shown (less its warning that it runs as root); an error fails.
lintian_status=0
lintian_said=$(lintian --fail-on error "$deb" 2>&1) || lintian_status=$?
grep -v 'running with root privileges' <<<"$lintian_said" || true
[ "$lintian_status" -eq 0 ] || fail "lintian found errors in $deb"

echo "checking $tgz"
tar -xzf "$tgz" -C "$work"
portable="$work/tolbrisk-$version-linux-x64"
[ "$(cd "$portable" && find . -type f | sort)" = "./bin/tolbrisk
./share/doc/tolbrisk/CHANGELOG.md
./share/doc/tolbrisk/LICENSE
./share/doc/tolbrisk/README.md
./share/man/man1/tolbrisk.1.gz" ] || fail "$tgz holds:"$'\n'"$(tar -tzf "$tgz")"
libraries=$(ldd "$portable/bin/tolbrisk")
others=$(grep -Ev '^\s*(linux-vdso\.so\.1|libc\.so\.6 => |/lib64/ld-linux-x86-64\.so\.2)' <<<"$libraries" || true)
[ -z "$others" ] || fail "the program of $tgz needs more than the C library:"$'\n'"$libraries"
checkCameraRun "the program of $tgz" "$portable/bin/tolbrisk"
# A plain cmake --install gives the same tree as the portable archive.
cmake --install build/release --prefix "$work/installed" >/dev/null
[ "$(cd "$work/installed" && find . -type f | sort)" = "$(cd "$portable" && find . -type f | sort)" ] ||
  fail "cmake --install installs:"$'\n'"$(cd "$work/installed" && find . -type f)"

echo "checking $zip"
unzip -q "$zip" -d "$work"
windows="$work/tolbrisk-$version-windows-x64"
[ "$(cd "$windows" && find . -type f | sort)" = "./CHANGELOG.md
./LICENSE
./README.md
./tolbrisk.exe" ] || fail "$zip holds:"$'\n'"$(unzip -l "$zip")"
resources=$(x86_64-w64-mingw32-windres -i "$windows/tolbrisk.exe" -O rc)
for shown in "\"ProductName\", \"Tolbrisk\"" "\"FileVersion\", \"$version\"" \
  "\"LegalCopyright\", \"Copyright (c) 2026 the Tolbrisk authors\"" \
  "longPathAware xmlns=\"\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\"\">true" \
  "supportedOS Id=\"\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"\""; do
  grep -qF "$shown" <<<"$resources" || fail "tolbrisk.exe of $zip lacks $shown in its resources"
done
waitForWine
checkCameraRun "tolbrisk.exe of $zip under Wine" wine "$windows/tolbrisk.exe"

echo "checking dist/SHA256SUMS"
[ "$(cut -d' ' -f3 dist/SHA256SUMS | sort)" = "$(basename -a "$deb" "$tgz" "$zip" | sort)" ] ||
  fail "dist/SHA256SUMS covers:"$'\n'"$(cat dist/SHA256SUMS)"
(cd dist && sha256sum --quiet -c SHA256SUMS) || fail "a package does not match dist/SHA256SUMS"
echo "packages checked: $(basename -a "$deb" "$tgz" "$zip" | tr '\n' ' ')"
