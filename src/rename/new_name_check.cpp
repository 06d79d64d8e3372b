#include "new_name_check.h"

#include <cstdint>

#include "tolbrisk/platform/filesystem.h"

namespace tolbrisk {

const char16_t* newNameProblem(std::u16string_view name) {
  if (name.empty()) return u"is empty";
  if (name.size() <= 2 && (name == u"." || name == u"..")) return u"names a folder, not a file";
  // Every renamed file comes here: one loop with no early exit over the name, which the
  // compiler turns into a few vector steps. A system has one or two separators.
  const std::u16string_view separators = pathSeparators();
  const char16_t separator = separators.front();
  const char16_t otherSeparator = separators.back();
  std::uint16_t hasSeparator = 0;  // integers, not bools, which the compiler does not vectorise
  std::uint16_t hasNul = 0;
  for (const char16_t c : name) {
    hasSeparator |= static_cast<std::uint16_t>((c == separator) | (c == otherSeparator));
    hasNul |= static_cast<std::uint16_t>(c == u'\0');
  }
  if (hasSeparator != 0) return u"holds a path separator";
  if (hasNul != 0) return u"holds a NUL character";
  return systemNameProblem(name);
}

bool fitNewName(std::u16string& newName, bool cut) {
  if (!cut) return nameFitsOnDisk(newName);
  if (!newName.empty() && newName.back() >= 0xD800 && newName.back() <= 0xDBFF) newName.pop_back();
  newName.append(u"...");
  return false;
}

}  // namespace tolbrisk
