// The keys of the hive file that stands in for HKEY_CLASSES_ROOT outside Windows, and their
// text: the format of a registry export, as UTF-16 text (the file layer does the bytes).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolbrisk {

struct HiveKey {
  std::u16string fullName;  // HKEY_CLASSES_ROOT\..., each name in the case it was created with
  std::optional<std::u16string> defaultValue;
};

// Keys in file order, every key's parent before it; HKEY_CLASSES_ROOT itself is implied.
struct Hive {
  std::vector<HiveKey> keys;
};

// The hive before its file exists: Directory and Directory\shell, as every Windows system has.
Hive defaultHive();

// The index of the key of that full name, letter case ignored as the registry does.
std::optional<std::size_t> findKey(const Hive& hive, std::u16string_view fullName);

// Finds or adds the key of that full name (HKEY_CLASSES_ROOT, a backslash and a storable path)
// and every missing key above it; a name added keeps the case given here, a name found keeps
// its own. Returns the key's index.
std::size_t ensureKey(Hive& hive, std::u16string_view fullName);

// True when every name of the backslash-separated path is non-empty and on one line, as the
// file's [key] lines need.
bool isStorableKeyPath(std::u16string_view path);

struct HiveParse {
  std::optional<Hive> hive;
  std::u16string error;  // "line N: what is wrong", when there is no hive
};

HiveParse parseHive(std::u16string_view text);
std::u16string formatHive(const Hive& hive);

}  // namespace tolbrisk
