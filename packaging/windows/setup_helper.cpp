// What the installer and its uninstaller do in the registry beyond their own entry, written
// here because the installer's strings stop at 1024 characters and a user's PATH may be far
// longer. Each command writes one line for each thing it changed or failed to change to the
// log file named first (UTF-16), which the installer shows in its own log.
//   path-add <folder>            appends folder to the user's PATH once and records what it added
//   path-remove                  takes away exactly what path-add recorded
//   entries-remove <program>     deletes the Explorer folder entries whose command runs program
#include <windows.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "user_path.h"

namespace {

using tolbrisk::setup::additionFor;
using tolbrisk::setup::pathHolds;
using tolbrisk::setup::withoutAddition;

const wchar_t* const kEnvironment = L"Environment";
const wchar_t* const kPathValue = L"Path";
const wchar_t* const kUninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Tolbrisk";
// What path-add added, and whether the user had no PATH before it.
const wchar_t* const kAddedValue = L"PathAdded";
const wchar_t* const kCreatedValue = L"PathCreated";

std::u16string u16(const std::wstring& text) {
  return std::u16string(text.begin(), text.end());
}

std::wstring wide(const std::u16string& text) {
  return std::wstring(text.begin(), text.end());
}

FILE* logFile = stdout;

void say(const std::wstring& line) {
  const std::wstring text = line + L"\r\n";
  std::fwrite(text.data(), sizeof(wchar_t), text.size(), logFile);
  std::fflush(logFile);
}

std::wstring errorText(LSTATUS status) {
  wchar_t* buffer = nullptr;
  FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      DWORD(status), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = buffer ? buffer : L"error " + std::to_wstring(status);
  LocalFree(buffer);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
  return text;
}

struct StringValue {
  LSTATUS status = ERROR_FILE_NOT_FOUND;
  DWORD type = REG_NONE;
  std::wstring text;  // without the terminator the value may hold
};

// Reads a value of any length as it is stored, never expanded.
StringValue readValue(HKEY key, const wchar_t* name) {
  StringValue value;
  DWORD size = 0;
  value.status = RegQueryValueExW(key, name, nullptr, &value.type, nullptr, &size);
  while (value.status == ERROR_SUCCESS || value.status == ERROR_MORE_DATA) {
    std::vector<BYTE> bytes(size + sizeof(wchar_t));
    value.status = RegQueryValueExW(key, name, nullptr, &value.type, bytes.data(), &size);
    if (value.status != ERROR_SUCCESS) continue;  // grew meanwhile: the size is new
    value.text.assign(reinterpret_cast<const wchar_t*>(bytes.data()), size / sizeof(wchar_t));
    if (!value.text.empty() && value.text.back() == L'\0') value.text.pop_back();
    break;
  }
  return value;
}

// text with its %variables% replaced as a new console's PATH has them.
std::wstring expanded(const std::wstring& text) {
  std::wstring result(ExpandEnvironmentStringsW(text.c_str(), nullptr, 0), L'\0');
  const DWORD size = ExpandEnvironmentStringsW(text.c_str(), result.data(), DWORD(result.size()));
  if (size == 0 || size > result.size()) return text;
  result.resize(size - 1);
  return result;
}

LSTATUS writeString(HKEY key, const wchar_t* name, DWORD type, const std::wstring& text) {
  return RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                        DWORD((text.size() + 1) * sizeof(wchar_t)));
}

// Tells running programs (Explorer first) to read the environment again, so that a console
// opened from now on finds the new PATH.
void announceEnvironment() {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"Environment"),
                      SMTO_ABORTIFHUNG, 5000, &result);
}

struct OpenKey {
  HKEY key = nullptr;
  LSTATUS status = ERROR_SUCCESS;
  OpenKey(HKEY root, const wchar_t* path, REGSAM access, bool create) {
    status = create ? RegCreateKeyExW(root, path, 0, nullptr, 0, access, nullptr, &key, nullptr)
                    : RegOpenKeyExW(root, path, 0, access, &key);
  }
  ~OpenKey() {
    if (status == ERROR_SUCCESS) RegCloseKey(key);
  }
  OpenKey(const OpenKey&) = delete;
  OpenKey& operator=(const OpenKey&) = delete;
};

// The folder of what path-add added: its text without the semicolon put before it.
std::wstring folderOf(const std::wstring& added) {
  return added.starts_with(L";") ? added.substr(1) : added;
}

int removeFromPath();

int addToPath(const std::wstring& folder) {
  {
    // A copy installed into another folder before gives its element back first, so that PATH
    // keeps one of ours.
    OpenKey earlier(HKEY_CURRENT_USER, kUninstallKey, KEY_QUERY_VALUE, false);
    const StringValue added =
        earlier.status == ERROR_SUCCESS ? readValue(earlier.key, kAddedValue) : StringValue{};
    if (added.status == ERROR_SUCCESS && !pathHolds(u16(folderOf(added.text)), u16(folder)))
      removeFromPath();
  }
  OpenKey environment(HKEY_CURRENT_USER, kEnvironment, KEY_QUERY_VALUE | KEY_SET_VALUE, true);
  OpenKey record(HKEY_CURRENT_USER, kUninstallKey, KEY_QUERY_VALUE | KEY_SET_VALUE, true);
  if (environment.status != ERROR_SUCCESS) {
    say(L"Failed to open HKEY_CURRENT_USER\\Environment: " + errorText(environment.status));
    return 1;
  }
  if (record.status != ERROR_SUCCESS) {
    say(L"Failed to open HKEY_CURRENT_USER\\" + std::wstring(kUninstallKey) + L": " +
        errorText(record.status));
    return 1;
  }
  const StringValue path = readValue(environment.key, kPathValue);
  const bool hadPath = path.status == ERROR_SUCCESS;
  if (!hadPath && path.status != ERROR_FILE_NOT_FOUND) {
    say(L"Failed to read the user's PATH: " + errorText(path.status));
    return 1;
  }
  if (hadPath && path.type != REG_SZ && path.type != REG_EXPAND_SZ) {
    say(L"Left the user's PATH alone: it is not a string; add " + folder + L" to it by hand");
    return 1;
  }
  // An element may name the folder through a variable, %LOCALAPPDATA%\Programs\Tolbrisk.
  if (pathHolds(u16(path.type == REG_EXPAND_SZ ? expanded(path.text) : path.text), u16(folder))) {
    say(L"The user's PATH holds " + folder + L" already");
    return 0;
  }
  const std::wstring added = wide(additionFor(u16(path.text), u16(folder)));
  // Where the user had no PATH it is made expandable, as Windows makes it.
  const LSTATUS written =
      writeString(environment.key, kPathValue, hadPath ? path.type : REG_EXPAND_SZ, path.text + added);
  if (written != ERROR_SUCCESS) {
    say(L"Failed to add " + folder + L" to the user's PATH: " + errorText(written));
    return 1;
  }
  const DWORD created = hadPath ? 0 : 1;
  LSTATUS recorded = RegSetValueExW(record.key, kCreatedValue, 0, REG_DWORD,
                                    reinterpret_cast<const BYTE*>(&created), sizeof(created));
  if (recorded == ERROR_SUCCESS) recorded = writeString(record.key, kAddedValue, REG_SZ, added);
  if (recorded != ERROR_SUCCESS) {
    // Unrecorded, the uninstaller could not take it away again: PATH goes back as it was.
    if (hadPath)
      writeString(environment.key, kPathValue, path.type, path.text);
    else
      RegDeleteValueW(environment.key, kPathValue);
    RegDeleteValueW(record.key, kCreatedValue);
    say(L"Left the user's PATH as it was: what would be added could not be recorded: " +
        errorText(recorded));
    return 1;
  }
  announceEnvironment();
  say(L"Added " + folder + L" to the user's PATH");
  return 0;
}

int removeFromPath() {
  OpenKey record(HKEY_CURRENT_USER, kUninstallKey, KEY_QUERY_VALUE | KEY_SET_VALUE, false);
  const StringValue added =
      record.status == ERROR_SUCCESS ? readValue(record.key, kAddedValue) : StringValue{};
  if (added.status != ERROR_SUCCESS) return 0;  // nothing was added
  DWORD created = 0;
  DWORD size = sizeof(created);
  RegQueryValueExW(record.key, kCreatedValue, nullptr, nullptr, reinterpret_cast<BYTE*>(&created), &size);

  OpenKey environment(HKEY_CURRENT_USER, kEnvironment, KEY_QUERY_VALUE | KEY_SET_VALUE, false);
  const StringValue path =
      environment.status == ERROR_SUCCESS ? readValue(environment.key, kPathValue) : StringValue{};
  const std::optional<std::u16string> rest =
      path.status == ERROR_SUCCESS && (path.type == REG_SZ || path.type == REG_EXPAND_SZ)
          ? withoutAddition(u16(path.text), u16(added.text))
          : std::nullopt;
  const std::wstring folder = folderOf(added.text);
  if (!rest) {
    say(L"The user's PATH no longer holds " + folder);
  } else {
    // A PATH that the installer made and that holds nothing else goes with it.
    const LSTATUS status = rest->empty() && created == 1
                               ? RegDeleteValueW(environment.key, kPathValue)
                               : writeString(environment.key, kPathValue, path.type, wide(*rest));
    if (status != ERROR_SUCCESS) {
      say(L"Failed to take " + folder + L" from the user's PATH: " + errorText(status));
      return 1;
    }
    announceEnvironment();
    say(L"Took " + folder + L" from the user's PATH");
  }
  RegDeleteValueW(record.key, kAddedValue);
  RegDeleteValueW(record.key, kCreatedValue);
  return 0;
}

// True when command starts the program: its path in quotes, as the program stores it, in any
// letter case.
bool runsProgram(const std::wstring& command, const std::wstring& program) {
  const std::wstring quoted = L"\"" + program + L"\"";
  return command.size() >= quoted.size() &&
         CompareStringOrdinal(command.c_str(), int(quoted.size()), quoted.c_str(), int(quoted.size()),
                              TRUE) == CSTR_EQUAL;
}

// An entry whose name holds backslashes was made with the keys above it; those left with neither
// subkeys nor values go too, up to the shell key.
void removeEmptyParents(HKEY root, const std::wstring& shellPath, std::wstring below) {
  for (std::size_t cut = below.rfind(L'\\'); cut != 0 && cut != std::wstring::npos;
       cut = below.rfind(L'\\')) {
    below.resize(cut);
    DWORD subkeys = 1;
    DWORD values = 1;
    {
      OpenKey parent(root, (shellPath + below).c_str(), KEY_READ, false);
      if (parent.status != ERROR_SUCCESS ||
          RegQueryInfoKeyW(parent.key, nullptr, nullptr, nullptr, &subkeys, nullptr, nullptr, &values,
                           nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return;
    }
    if (subkeys != 0 || values != 0 || RegDeleteKeyW(root, (shellPath + below).c_str()) != ERROR_SUCCESS)
      return;
  }
}

// Deletes every key below root\shellPath whose command runs program (an entry's name may hold
// backslashes, so entries are looked for at every depth); shown names the keys in the log.
bool removeEntries(HKEY root, const std::wstring& shellPath, const std::wstring& shown,
                   const std::wstring& program) {
  bool allRemoved = true;
  std::vector<std::wstring> pending{L""};  // below shellPath, each with a leading backslash
  while (!pending.empty()) {
    const std::wstring below = pending.back();
    pending.pop_back();
    OpenKey key(root, (shellPath + below).c_str(), KEY_READ, false);
    if (key.status != ERROR_SUCCESS) continue;
    if (!below.empty()) {
      OpenKey command(key.key, L"command", KEY_QUERY_VALUE, false);
      const StringValue value =
          command.status == ERROR_SUCCESS ? readValue(command.key, nullptr) : StringValue{};
      if (value.status == ERROR_SUCCESS && runsProgram(value.text, program)) {
        const LSTATUS status = RegDeleteTreeW(root, (shellPath + below).c_str());
        if (status == ERROR_SUCCESS) {
          say(L"Removed the Explorer entry " + shown + below);
          removeEmptyParents(root, shellPath, below);
        } else {
          say(L"Failed to remove the Explorer entry " + shown + below + L": " + errorText(status));
          allRemoved = false;
        }
        continue;
      }
    }
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
      DWORD length = 256;
      if (RegEnumKeyExW(key.key, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        break;
      if (below.empty() || std::wstring(name) != L"command") pending.push_back(below + L"\\" + name);
    }
  }
  return allRemoved;
}

int removeAllEntries(const std::wstring& program) {
  const bool user = removeEntries(HKEY_CURRENT_USER, L"Software\\Classes\\Directory\\shell",
                                  L"HKEY_CURRENT_USER\\Software\\Classes\\Directory\\shell", program);
  // The machine's entries, which only an administrator may remove.
  const bool machine = removeEntries(HKEY_LOCAL_MACHINE, L"Software\\Classes\\Directory\\shell",
                                     L"HKEY_CLASSES_ROOT\\Directory\\shell", program);
  return user && machine ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc > 2) {
    FILE* file = _wfopen(argv[1], L"ab");
    if (file != nullptr) logFile = file;
  }
  const std::wstring command = argc > 2 ? argv[2] : L"";
  if (command == L"path-add" && argc == 4) return addToPath(argv[3]);
  if (command == L"path-remove" && argc == 3) return removeFromPath();
  if (command == L"entries-remove" && argc == 4) return removeAllEntries(argv[3]);
  std::fputs(
      "usage: setup-helper <log file> (path-add <folder> | path-remove | entries-remove <program>)\n",
      stderr);
  return 2;
}
