#include <algorithm>

#include "hive/hive.h"
#include "unit_case_posix.h"

namespace tolbrisk {
namespace {

constexpr std::u16string_view kRoot = u"HKEY_CLASSES_ROOT";

// The registry compares names by upper-casing each UTF-16 unit.
char16_t upcase(char16_t c) {
  return upcaseUnitByUnicode(c);
}

ChildName childName(std::size_t parent, std::u16string_view name) {
  ChildName child{parent, std::u16string(name)};
  std::transform(child.upperName.begin(), child.upperName.end(), child.upperName.begin(), upcase);
  return child;
}

// Walks fullName's names below HKEY_CLASSES_ROOT one by one, each looked up below the key the
// one before it found; a name not there is added when addTo is the hive. Returns the last
// key's index + 1, or 0 when a name is not there.
std::size_t walkKeys(const Hive& hive, std::u16string_view fullName, Hive* addTo, KeySource made) {
  std::size_t parent = 0;
  std::size_t end = kRoot.size();
  while (end < fullName.size()) {
    const std::size_t next = std::min(fullName.find(u'\\', end + 1), fullName.size());
    const std::u16string_view ownName = fullName.substr(end + 1, next - end - 1);
    ChildName child = childName(parent, ownName);
    const auto found = hive.children.find(child);
    if (found != hive.children.end()) {
      parent = found->second + 1;
    } else if (addTo == nullptr) {
      return 0;
    } else {
      std::u16string stored = parent > 0 ? hive.keys[parent - 1].fullName : std::u16string(kRoot);
      stored += u'\\';
      stored += ownName;
      addTo->keys.push_back(HiveKey{std::move(stored), std::nullopt, parent, made});
      addTo->children.emplace(std::move(child), addTo->keys.size() - 1);
      parent = addTo->keys.size();
    }
    end = next;
  }
  return parent;
}

}  // namespace

Hive defaultHive() {
  Hive hive;
  ensureKey(hive, u"HKEY_CLASSES_ROOT\\Directory\\shell");
  return hive;
}

std::optional<std::size_t> findKey(const Hive& hive, std::u16string_view fullName) {
  const std::size_t found = walkKeys(hive, fullName, nullptr, KeySource::Added);
  if (found == 0) return std::nullopt;
  return found - 1;
}

std::size_t ensureKey(Hive& hive, std::u16string_view fullName, KeySource made) {
  return walkKeys(hive, fullName, &hive, made) - 1;
}

void setKeyValue(Hive& hive, std::size_t key, std::u16string_view value) {
  HiveKey& changed = hive.keys[key];
  if (changed.defaultValue == value) return;
  changed.defaultValue = std::u16string(value);
  changed.valueChanged = true;
}

bool isStorableKeyPath(std::u16string_view path) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = std::min(path.find(u'\\', start), path.size());
    if (end == start) return false;
    if (end == path.size()) break;
    start = end + 1;
  }
  return path.find_first_of(u"\r\n") == std::u16string_view::npos;
}

}  // namespace tolbrisk
