// The keys of the hive file that stands in for HKEY_CLASSES_ROOT outside Windows, and their
// text: the format of a registry export, as UTF-16 text (the file layer does the bytes).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tolbrisk {

// Listed: the file read has a [name] line for the key. Implied: the file names only keys
// below it, which imply it, as they do in the registry. Added: the program made it.
enum class KeySource { Added, Implied, Listed };

struct HiveKey {
  std::u16string fullName;  // HKEY_CLASSES_ROOT\..., each name in the case it was created with
  std::optional<std::u16string> defaultValue;
  std::size_t parent = 0;  // the parent's index + 1; 0 for a key right below HKEY_CLASSES_ROOT
  KeySource source = KeySource::Added;
  bool valueChanged = false;  // since the file was read
  // Of a Listed key, offsets into Hive::text, of its last [name] line: where that line ends and
  // where the section ends (past its value line, if one follows); and the @="..." of its value,
  // when the file gives it one.
  std::size_t headerEnd = 0, sectionEnd = 0, valueStart = 0, valueEnd = 0;
};

// A key's own name in upper case below its parent (an index + 1, 0 for HKEY_CLASSES_ROOT).
struct ChildName {
  std::size_t parent = 0;
  std::u16string upperName;
  bool operator==(const ChildName&) const = default;
};

struct ChildNameHash {
  std::size_t operator()(const ChildName& name) const {
    return std::hash<std::u16string>{}(name.upperName) ^ (name.parent * 0x9E3779B97F4A7C15u);
  }
};

// Keys in the order they were created, every key's parent before it; HKEY_CLASSES_ROOT itself
// is implied. Each key is found by its parent and own name in one lookup, so that reading a
// file of many keys takes time in proportion to its length.
struct Hive {
  std::vector<HiveKey> keys;
  std::unordered_map<ChildName, std::size_t, ChildNameHash> children;  // to the key's index
  // The file as it was read, which a save writes back as it was but for the changes, so that
  // a file edited by hand keeps its order, line ends and keys it only implies; empty when
  // there was no file.
  std::u16string text;
  std::u16string_view lineEnd = u"\n";  // the file's own, for the lines a save adds
};

// The hive before its file exists: Directory and Directory\shell, as every Windows system has.
Hive defaultHive();

// The index of the key of that full name, letter case ignored as the registry does.
std::optional<std::size_t> findKey(const Hive& hive, std::u16string_view fullName);

// Finds or adds the key of that full name (HKEY_CLASSES_ROOT, a backslash and a storable path)
// and every missing key above it, each of source made; a name added keeps the case given here,
// a name found keeps its own. Returns the key's index.
std::size_t ensureKey(Hive& hive, std::u16string_view fullName, KeySource made = KeySource::Added);

// Sets the key's default value, which a save then writes.
void setKeyValue(Hive& hive, std::size_t key, std::u16string_view value);

// True when every name of the backslash-separated path is non-empty and on one line, as the
// file's [key] lines need.
bool isStorableKeyPath(std::u16string_view path);

struct HiveParse {
  std::optional<Hive> hive;
  std::u16string error;  // "line N: what is wrong", when there is no hive
};

HiveParse parseHive(std::u16string_view text);
// The hive's text: the file it was read from as it was, with each changed value in its place
// and each added key as a registry export writes it, after the keys before it in a walk of
// the tree (each key after its parent, a key's children in the order they were created). So
// the text is never longer than the file read and the changes, and a hive without a file is
// written whole in that order.
std::u16string formatHive(const Hive& hive);

}  // namespace tolbrisk
