#include <algorithm>

#include "hive/hive.h"
#include "unit_case_posix.h"

namespace tolbrisk {
namespace {

constexpr std::u16string_view kRoot = u"HKEY_CLASSES_ROOT";

// The registry compares names by upper-casing each UTF-16 unit.
char16_t upcase(char16_t c) {
  return changeUnitCase(c, LetterCase::Upper);
}

bool sameName(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && upcase(a[i]) != upcase(b[i])) return false;
  }
  return true;
}

bool isBelow(std::u16string_view name, std::u16string_view ancestor) {
  return name.size() > ancestor.size() && name[ancestor.size()] == u'\\' &&
         sameName(name.substr(0, ancestor.size()), ancestor);
}

// Where a new child of the key at parent goes: after the parent's whole subtree, so the file
// keeps the tree order of an export.
std::size_t insertionPoint(const Hive& hive, std::optional<std::size_t> parent) {
  if (!parent) return hive.keys.size();
  std::size_t at = *parent + 1;
  while (at < hive.keys.size() && isBelow(hive.keys[at].fullName, hive.keys[*parent].fullName)) ++at;
  return at;
}

}  // namespace

Hive defaultHive() {
  return Hive{{{u"HKEY_CLASSES_ROOT\\Directory", std::nullopt},
               {u"HKEY_CLASSES_ROOT\\Directory\\shell", std::nullopt}}};
}

std::optional<std::size_t> findKey(const Hive& hive, std::u16string_view fullName) {
  for (std::size_t i = 0; i < hive.keys.size(); ++i) {
    if (sameName(hive.keys[i].fullName, fullName)) return i;
  }
  return std::nullopt;
}

std::size_t ensureKey(Hive& hive, std::u16string_view fullName) {
  std::optional<std::size_t> parent;  // none: HKEY_CLASSES_ROOT itself
  std::size_t end = kRoot.size();
  while (end < fullName.size()) {
    const std::size_t next = std::min(fullName.find(u'\\', end + 1), fullName.size());
    const std::u16string_view prefix = fullName.substr(0, next);
    std::optional<std::size_t> found = findKey(hive, prefix);
    if (!found) {
      const std::u16string_view ownName = fullName.substr(end, next - end);  // with its backslash
      std::u16string stored = parent ? hive.keys[*parent].fullName : std::u16string(kRoot);
      stored += ownName;
      const std::size_t at = insertionPoint(hive, parent);
      hive.keys.insert(hive.keys.begin() + static_cast<std::ptrdiff_t>(at),
                       HiveKey{std::move(stored), std::nullopt});
      found = at;
    }
    parent = found;
    end = next;
  }
  return *parent;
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
