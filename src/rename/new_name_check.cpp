#include "new_name_check.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "tolbrisk/platform/filesystem.h"

namespace tolbrisk {
namespace {

using EightUnits = std::uint16_t __attribute__((vector_size(16)));

// True when name holds any of the three units. Every renamed file comes here: eight units a
// step in the compiler's vectors (a few instructions on any target), the last step overlapping
// the one before.
bool holdsAnyOf(std::u16string_view name, char16_t a, char16_t b, char16_t c) {
  if (name.size() < 8) {
    return std::any_of(name.begin(), name.end(),
                       [&](char16_t unit) { return unit == a || unit == b || unit == c; });
  }
  EightUnits found{};
  const auto test = [&](size_t at) {
    EightUnits units;
    std::memcpy(&units, name.data() + at, sizeof units);
    found |= (units == a) | (units == b) | (units == c);
  };
  for (size_t at = 0; at + 8 < name.size(); at += 8) test(at);
  test(name.size() - 8);
  std::uint64_t words[2];
  std::memcpy(words, &found, sizeof words);
  return (words[0] | words[1]) != 0;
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
