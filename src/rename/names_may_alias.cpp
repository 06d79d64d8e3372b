#include "names_may_alias.h"

#include <algorithm>

#include "tolbrisk/platform/unit_blocks.h"

namespace tolbrisk {
namespace {

// ASCII below '~' (DEL, the one other unit above it, counts as not plain), eight units a step:
// every skipped file comes here.
bool isPlain(std::u16string_view name) {
  const EightUnits tilde{u'~', u'~', u'~', u'~', u'~', u'~', u'~', u'~'};  // in every lane, for clang
  return !anyUnit(name, [&](EightUnits units) { return units >= tilde; });
}

std::u16string_view withoutTrailingDotsAndSpaces(std::u16string_view name) {
  size_t end = name.size();
  while (end > 0 && (name[end - 1] == u'.' || name[end - 1] == u' ')) --end;
  return name.substr(0, end);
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
