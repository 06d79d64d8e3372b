#include "new_name_check.h"

#include <cstdint>
#include <cstring>

#include "tolbrisk/platform/filesystem.h"

namespace tolbrisk {
namespace {

constexpr std::uint64_t kEveryUnit = 0x0001000100010001u;

// True when one of the four units in block equals unit: the classic test for a zero lane.
bool holdsUnit(std::uint64_t block, char16_t unit) {
  const std::uint64_t x = block ^ (kEveryUnit * unit);
  return ((x - kEveryUnit) & ~x & (kEveryUnit << 15)) != 0;
}

}  // namespace

const char16_t* newNameProblem(std::u16string_view name) {
  if (name.empty()) return u"is empty";
  if (name == u"." || name == u"..") return u"names a folder, not a file";
  // Every renamed file comes here: four units a step, with the last step overlapping the one
  // before, so that a plain name costs a few tests in all.
  const std::u16string_view separators = pathSeparators();
  bool separator = false;
  bool nul = false;
  const auto test = [&](std::uint64_t block) {
    for (char16_t c : separators) separator |= holdsUnit(block, c);
    nul |= holdsUnit(block, u'\0');
  };
  if (name.size() < 4) {
    for (char16_t c : name) test(kEveryUnit * c);
  } else {
    std::uint64_t block = 0;
    for (size_t at = 0; at + 4 < name.size(); at += 4) {
      std::memcpy(&block, name.data() + at, sizeof block);
      test(block);
    }
    std::memcpy(&block, name.data() + name.size() - 4, sizeof block);
    test(block);
  }
  if (separator) return u"holds a path separator";
  if (nul) return u"holds a NUL character";
  return systemNameProblem(name);
}

bool fitNewName(std::u16string& newName, bool cut) {
  if (!cut) return nameFitsOnDisk(newName);
  if (!newName.empty() && newName.back() >= 0xD800 && newName.back() <= 0xDBFF) newName.pop_back();
  newName.append(u"...");
  return false;
}

}  // namespace tolbrisk
