#include "new_name_check.h"

#include "tolbrisk/platform/filesystem.h"
#include "tolbrisk/platform/unit_blocks.h"

namespace tolbrisk {
namespace {

// True when name holds any of the three units. Every renamed file comes here.
bool holdsAnyOf(std::u16string_view name, char16_t a, char16_t b, char16_t c) {
  // Each unit in every lane, as clang compares a vector with vectors only.
  const EightUnits as{a, a, a, a, a, a, a, a}, bs{b, b, b, b, b, b, b, b}, cs{c, c, c, c, c, c, c, c};
  return anyUnit(name, [&](EightUnits units) { return (units == as) | (units == bs) | (units == cs); });
}

}  // namespace

const char16_t* newNameProblem(std::u16string_view name) {
  if (name.empty()) return u"is empty";
  if (name.size() <= 2 && (name == u"." || name == u"..")) return u"names a folder, not a file";
  // A system has one or two separators.
  const std::u16string_view separators = pathSeparators();
  if (holdsAnyOf(name, separators.front(), separators.back(), u'\0')) {
    if (name.find_first_of(separators) != name.npos) return u"holds a path separator";
    return u"holds a NUL character";
  }
  return systemNameProblem(name);
}

bool fitNewName(std::u16string& newName, bool cut) {
  if (!cut) return nameFitsOnDisk(newName);
  if (!newName.empty() && newName.back() >= 0xD800 && newName.back() <= 0xDBFF) newName.pop_back();
  newName.append(u"...");
  return false;
}

}  // namespace tolbrisk
