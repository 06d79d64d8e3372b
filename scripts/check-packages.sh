#!/usr/bin/env bash
# Checks the packages that scripts/package.sh made in dist/ as a user meets them: the Debian
# package's files, control fields and lintian's verdict, its program run on the sample folder;
# the portable archive's program, linked to nothing but the C library, run from an empty folder;
# the zip's tolbrisk.exe under Wine, with its version resource and manifest; the per-user
# installer under Wine, installed over an older release, again, and uninstalled, with and
# without a PATH of the user's; the checksums; the winget and Scoop manifests against their
# schemas.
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
setup=dist/tolbrisk-${version}-windows-x64-setup.exe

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

echo "checking $setup under Wine"
# The registry as the user's PATH, the Explorer entries and Apps & features show it: what an
# uninstall must give back. A key that is not there exports as nothing.
registryState() {
  local key
  for key in 'HKCU\Environment' 'HKCU\Software\Classes\Directory\shell' 'HKCR\Directory\shell' \
    'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tolbrisk'; do
    rm -f "$work/export.reg"
    echo "$key:"
    # The export is read whatever reg's exit status: the wine server kills a process whose exit
    # stalls for half a second on a busy machine, after the file was written and closed, and a
    # key that is not there leaves no file.
    wine reg export "$key" "$(winepath -w "$work/export.reg")" /y >/dev/null 2>&1 || true
    [ ! -s "$work/export.reg" ] || iconv -f UTF-16 -t UTF-8 "$work/export.reg"
  done
}
userPath() {  # the type and text of HKCU\Environment\Path, or nothing
  wine reg query 'HKCU\Environment' /v Path 2>/dev/null | tr -d '\r' | sed -n 's/^    Path    \(REG_[A-Z_]*\)    /\1 /p' || true
}
installedVersion() {
  wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tolbrisk' /v DisplayVersion 2>/dev/null |
    tr -d '\r' | sed -n 's/^    DisplayVersion    REG_SZ    //p' || true
}
install() {
  wine "$1" /S || fail "$1 /S ended with exit code $?"
}
# As Apps & features does, less the copy to a temporary folder that lets it delete itself and
# returns at once: run from a copy of its own, it is waited for.
uninstall() {
  cp "$installed_unix/uninstall.exe" "$work/uninstall.exe"
  wine "$work/uninstall.exe" /S "_?=$installed" || fail "the uninstaller ended with exit code $?"
}
# A console opened now finds tolbrisk on PATH (from a folder that holds no tolbrisk.exe).
checkFound() {
  local banner
  banner=$(cd "$work/empty" && wine cmd /c tolbrisk -p </dev/null | tr -d '\r' | head -n1)
  [ "$banner" = "Tolbrisk v$release Copyright (c) 2026 the Tolbrisk authors" ] ||
    fail "after installing $1, a new console's tolbrisk wrote: $banner"
}
installed="$(wine cmd /c 'echo %LOCALAPPDATA%' </dev/null | tr -d '\r')\\Programs\\Tolbrisk"
installed_unix=$(winepath -u "$installed")
# An older release, made from the same files, to upgrade from.
makensis -V2 -DVERSION=1.0.0 -DPROGRAM_DIR="$windows" -DHELPER="$PWD/build/windows/packaging/windows/setup-helper.exe" \
  -DOUTFILE="$work/older-setup.exe" packaging/windows/installer.nsi >/dev/null
# Wine's fresh prefix may lack the shell key that -e opens. Another program's entry of the same
# file name is one the uninstaller must leave.
wine reg add 'HKCR\Directory\shell' /f >/dev/null
wine reg add 'HKCU\Software\Classes\Directory\shell\Other tool\command' /ve /d '"C:\other\tolbrisk.exe" -i"%1"' /f >/dev/null

# No PATH of the user's; a short one, expandable; one longer than the installer's own strings
# hold, of the plain string type and ending in ";".
short='%USERPROFILE%\bin;C:\Tools'
long="%USERPROFILE%\bin;$(printf 'C:\\Tools\\dir%04d;' $(seq 1 100))"
for user_path in none short long; do
  case $user_path in
    short) wine reg add 'HKCU\Environment' /v Path /t REG_EXPAND_SZ /d "$short" /f >/dev/null ;;
    long) wine reg add 'HKCU\Environment' /v Path /t REG_SZ /d "$long" /f >/dev/null ;;
  esac
  before=$(registryState)
  path_before=$(userPath)

  install "$work/older-setup.exe"
  [ "$(installedVersion)" = 1.0.0 ] || fail "the older installer recorded version $(installedVersion)"
  install "$setup"
  [ "$(installedVersion)" = "$version" ] || fail "the upgrade recorded version $(installedVersion)"
  install "$setup"
  case $user_path in
    none) expected="REG_EXPAND_SZ $installed" ;;
    short) expected="REG_EXPAND_SZ $short;$installed" ;;
    long) expected="REG_SZ $long$installed" ;;
  esac
  [ "$(userPath)" = "$expected" ] ||
    fail "installed twice over an older release with PATH $user_path, PATH is: $(userPath)"
  # Wine cuts the PATH it builds from the registry at about 1 KB, so a console under Wine sees
  # the long one's end only on Windows.
  [ "$user_path" = long ] || checkFound "$setup with PATH $user_path"
  [ "$(cd "$installed_unix" && ls | sort | tr '\n' ' ')" = "CHANGELOG.md LICENSE README.md tolbrisk.exe uninstall.exe " ] ||
    fail "the installer put into $installed: $(ls "$installed_unix")"

  # Entries that run the installed copy: one as -e writes it (Wine lets it write
  # HKEY_CLASSES_ROOT), one of the user's own classes in other letter case and nested, as a
  # name with a backslash makes it.
  (cd "$work/empty" && printf y | wine "$installed_unix/tolbrisk.exe" "-eTolbrisk check" -p >/dev/null) ||
    fail "the installed tolbrisk.exe did not write its Explorer entry"
  wine reg add 'HKCU\Software\Classes\Directory\shell\Photos\Tolbrisk nested\command' /ve \
    /d "\"${installed^^}\\TOLBRISK.EXE\" -i\"%1\" -s" /f >/dev/null
  uninstall
  [ ! -e "$installed_unix" ] || fail "the uninstaller left $installed: $(ls -A "$installed_unix")"
  after=$(registryState)
  [ "$after" = "$before" ] || fail "with PATH $user_path, the uninstaller left the registry changed:
$(diff <(echo "$before") <(echo "$after"))"
  [ "$(userPath)" = "$path_before" ] || fail "the uninstaller left PATH: $(userPath)"
  (cd "$work/empty" && ! wine cmd /c tolbrisk -p </dev/null >/dev/null 2>&1) ||
    fail "a new console still finds tolbrisk after the uninstall"
done
# The other program's entry is still there, in the state compared above; now it goes.
wine reg delete 'HKCU\Software\Classes\Directory\shell\Other tool' /f >/dev/null

echo "checking dist/SHA256SUMS"
[ "$(cut -d' ' -f3 dist/SHA256SUMS | sort)" = "$(basename -a "$deb" "$tgz" "$zip" "$setup" | sort)" ] ||
  fail "dist/SHA256SUMS covers:"$'\n'"$(cat dist/SHA256SUMS)"
(cd dist && sha256sum --quiet -c SHA256SUMS) || fail "a package does not match dist/SHA256SUMS"

echo "checking the manifests in dist/manifests"
python3 packaging/check_manifests.py dist || fail "a manifest does not pass"
echo "packages checked: $(basename -a "$deb" "$tgz" "$zip" "$setup" | tr '\n' ' ')"
