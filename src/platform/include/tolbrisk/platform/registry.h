// HKEY_CLASSES_ROOT of the Windows registry, and on Windows the user's own classes below
// HKEY_CURRENT_USER: the real registry on Windows, a hive file of our own elsewhere
// (${XDG_DATA_HOME:-$HOME/.local/share}/tolbrisk/HKEY_CLASSES_ROOT.reg).
// A key stays open until closeRegKey, which every opened or created key is given and which
// tells whether the changes made through it were kept.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolbrisk {

// An open key, writable. fullName is composed by the program (HKEY_CLASSES_ROOT, then each
// name as the program passed it, joined by backslashes) and never read back from the registry,
// so messages show the program's letter case. handle is the system's open key on Windows; for
// the hive file it is the opening the key belongs to, which finds keys by that name.
struct RegKey {
  std::u16string fullName;
  void* handle = nullptr;
};

// NotThere: the key does not exist. Denied: this user lacks the rights to write it (on Windows
// a standard user and a key of the machine's). Refused: the system would not open it for
// writing for another reason. Unreadable: the registry itself could not be read, so nothing may
// be written to it.
enum class OpenStatus { Opened, NotThere, Denied, Refused, Unreadable };

struct KeyOpening {
  OpenStatus status = OpenStatus::NotThere;
  RegKey key;             // when Opened
  std::u16string reason;  // the system's words, when Refused or Unreadable
};

// Opens an existing key below HKEY_CLASSES_ROOT for writing; path is relative to the hive,
// such as Directory\shell. The hive file is the user's own and is never Denied.
KeyOpening openClassesRootKey(std::u16string_view path);

// Opens for writing the key path below this user's own classes,
// HKEY_CURRENT_USER\Software\Classes, creating it and the keys above it where they are missing.
// Windows shows the user what is there as part of HKEY_CLASSES_ROOT, and asks no more rights
// than the user's own. Outside Windows the hive file is already the user's own, so this opens
// the same key as openClassesRootKey, by the same name.
KeyOpening openUserClassesKey(std::u16string_view path);

struct KeyCreation {
  std::optional<RegKey> key;
  std::u16string reason;  // the system's words, when there is no key
};

// Creates the subkey name below parent, or opens it when it exists (a name that differs only
// in letter case names the same key). A name holding backslashes names a path of nested keys,
// each created as needed.
KeyCreation createSubkey(const RegKey& parent, std::u16string_view name);

struct ValueSetting {
  bool stored = false;
  std::u16string reason;  // the system's words, when not stored
};

// Sets the key's default (unnamed) value to the string value.
ValueSetting setDefaultValue(const RegKey& key, std::u16string_view value);

struct KeyClosing {
  bool saved = true;      // false when the changes made through the key could not be kept
  std::u16string reason;  // the system's words, when not saved
};

// Lets go of the key, which may not be used afterwards. On Windows every change is in the
// registry once its call returns, and closing lets go of the system's handle. The hive file is
// read once per openClassesRootKey and locked until the key it gave and every key created
// below it are closed; their changes are kept in memory and saved together, in one atomic step,
// when the last of them closes, so a run stopped at any moment leaves all of them or none.
KeyClosing closeRegKey(RegKey& key);

}  // namespace tolbrisk
