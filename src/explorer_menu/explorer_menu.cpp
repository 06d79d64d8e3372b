#include "tolbrisk/explorer_menu/explorer_menu.h"

#include "menu_command.h"
#include "tolbrisk/platform/console.h"
#include "tolbrisk/platform/process_info.h"

namespace tolbrisk {
namespace {

// Asks until the answer is Y, N or Escape; the end of a piped input declines, so nothing hangs.
bool confirmed(const std::u16string& name) {
  for (;;) {
    writeLine(u"Create registry entry: '" + name + u"'?");
    writeLine(u"[Y]es / [N]o");
    switch (readKey()) {
      case Key::Y:
        return true;
      case Key::N:
      case Key::Escape:
      case Key::EndOfInput:
        return false;
      case Key::Other:
        break;
    }
  }
}

const std::u16string kShellPath = u"Directory\\shell";

// Writes why the shell key could not be opened: the machine's, or the user's own where the
// machine's was denied.
void reportShellKeyFailure(const KeyOpening& opening, bool userClasses) {
  if (opening.status == OpenStatus::Unreadable) {
    writeLine(u"Failed to read the registry: " + opening.reason);
    return;
  }
  writeLine(userClasses ? u"Failed to open HKEY_CURRENT_USER\\Software\\Classes\\Directory\\shell"
                        : u"Failed to open ClassesRoot\\Directory\\shell");
  if (opening.status != OpenStatus::NotThere) writeLine(opening.reason);
}

// Closes the key; false, with a line that says why, when the changes made through it could not
// be kept.
bool closeKept(RegKey& key) {
  const KeyClosing closing = closeRegKey(key);
  if (!closing.saved) writeLine(u"Failed to save the registry: " + closing.reason);
  return closing.saved;
}

// The entry's key and its command key below the shell key; each failure is written out. False
// when the registry refused one of them.
bool writeEntryKeys(const RegKey& shellKey, const std::u16string& name,
                    const std::vector<std::u16string>& cmdArgs) {
  // Before any key is written, so that a failure here leaves no entry without its command.
  const ExecutablePath executable = executablePath();
  if (executable.path.empty()) {
    writeLine(u"Failed to find the path of the running program: " + executable.reason);
    return true;
  }
  const std::u16string commandLine = menuCommandLine(executable.path, cmdArgs);
  WrittenKey menuKey = createRegKey(shellKey, name, name);
  if (!menuKey.key) return false;
  WrittenKey commandKey = createRegKey(*menuKey.key, u"command", commandLine);
  const bool commandKept = !commandKey.key || closeKept(*commandKey.key);
  const bool menuKept = closeKept(*menuKey.key);
  return menuKey.written && commandKey.written && commandKept && menuKept;
}

}  // namespace

MenuOutcome registerMenuEntry(const RunSettings& settings, std::vector<std::u16string>& cmdArgs) {
  const std::u16string& name = settings.menuEntryName;
  if (name.size() < 2) {
    writeLine(u"Please supply menu entry name: -e<Name>");
    return MenuOutcome::Returned;
  }
  if (!confirmed(name)) return MenuOutcome::Returned;
  writeLine(u"Creating key");

  rewriteForMenu(cmdArgs);
  KeyOpening shellKey = openClassesRootKey(kShellPath);
  // A user who may not write the machine's entries gets one of their own, which Explorer shows
  // that user alongside the machine's.
  const bool userClasses = shellKey.status == OpenStatus::Denied;
  if (userClasses) shellKey = openUserClassesKey(kShellPath);
  if (shellKey.status != OpenStatus::Opened) {
    reportShellKeyFailure(shellKey, userClasses);
    return MenuOutcome::EndRun;
  }
  const bool written = writeEntryKeys(shellKey.key, name, cmdArgs);
  // The hive file saves here, as the last key closes.
  const bool kept = closeKept(shellKey.key);
  if (!written || !kept) return MenuOutcome::EndRun;
  if (userClasses)
    writeLine(
        u"This entry is for this user only: writing HKEY_CLASSES_ROOT\\Directory\\shell needs "
        u"administrator rights");
  return MenuOutcome::Returned;
}

}  // namespace tolbrisk
