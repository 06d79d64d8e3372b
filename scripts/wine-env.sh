# Sourced (never run) by the scripts that start Windows programs under Wine. Gives them a fresh
# prefix of their own in a temporary folder, quiet and without any install prompt or X display,
# and one wine server kept running for all of them: without it every start costs seconds. The
# prefix is made in the background (8 to 20 s), so the caller can build meanwhile; waitForWine
# returns once programs can run. It takes the caller's EXIT trap, which stops the server and
# removes the prefix whatever way the script ends.
#
# Debian's Wine has no preloader to keep the Windows part of the address space free before the
# system places anything, so with address randomisation a process's heap now and then lands on
# the page Wine needs for its shared user data (0x7ffe0000); Wine then ends with exit code 1
# before a word is written. The sourcing script (scripts/NAME.sh, run from the repository's
# root) is started again once with that randomisation off for it and all it starts; sourced by
# hand, it leaves the shell as it is.
tolbrisk_wine_caller="scripts/$(basename "${BASH_SOURCE[1]:-}")"
if [ -z "${TOLBRISK_WINE_FIXED_LAYOUT:-}" ] && [ -f "$tolbrisk_wine_caller" ] &&
  setarch "$(uname -m)" -R true 2>/dev/null; then
  export TOLBRISK_WINE_FIXED_LAYOUT=1
  exec setarch "$(uname -m)" -R bash "$tolbrisk_wine_caller" "$@"
fi

tolbrisk_wine_root=$(mktemp -d "${TMPDIR:-/tmp}/tolbrisk-wine.XXXXXX")
export WINEPREFIX="$tolbrisk_wine_root/prefix"
export WINEDEBUG=-all
# No Mono or Gecko prompts; a crash ends the program instead of printing a debugger dump.
export WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
unset DISPLAY

# Wine hands a program with a closed standard input the current directory in its place.
(wineboot -i </dev/null >/dev/null 2>&1; wineserver -w) &
tolbrisk_wine_boot=$!

stopWine() {
  wineserver -k 2>/dev/null || true
  wait "$tolbrisk_wine_boot" 2>/dev/null || true
  rm -rf "$tolbrisk_wine_root"
}
trap stopWine EXIT
trap 'exit 130' INT TERM

waitForWine() {
  wait "$tolbrisk_wine_boot"
  wineserver -p
  # The first program in a new prefix can hang while Wine finishes its set-up; start one first.
  wine cmd /c exit 0 </dev/null >/dev/null
}
