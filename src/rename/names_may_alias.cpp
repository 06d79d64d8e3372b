#include "names_may_alias.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace tolbrisk {
namespace {

// ASCII below '~' (DEL, the one other unit above it, counts as not plain), four units a step:
// every skipped file comes here.
bool isPlain(std::u16string_view name) {
  constexpr std::uint64_t kEveryUnit = 0x0001000100010001u;
  size_t at = 0;
  for (std::uint64_t block = 0; at + 4 <= name.size(); at += 4) {
    std::memcpy(&block, name.data() + at, sizeof block);
    if (((block | (block + 2 * kEveryUnit)) & (0xFF80 * kEveryUnit)) != 0) return false;
  }
  return std::all_of(name.begin() + static_cast<std::ptrdiff_t>(at), name.end(),
                     [](char16_t c) { return c < u'~'; });
}

std::u16string_view withoutTrailingDotsAndSpaces(std::u16string_view name) {
  const size_t end = name.find_last_not_of(u". ");
  return name.substr(0, end == std::u16string_view::npos ? 0 : end + 1);
}

char16_t asciiUpper(char16_t c) {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 0x20) : c;
}

}  // namespace

bool namesMayAlias(std::u16string_view name, std::u16string_view otherName) {
  const std::u16string_view a = withoutTrailingDotsAndSpaces(name);
  const std::u16string_view b = withoutTrailingDotsAndSpaces(otherName);
  if (!isPlain(name) || !isPlain(otherName)) return true;
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char16_t x, char16_t y) { return asciiUpper(x) == asciiUpper(y); });
}

}  // namespace tolbrisk
