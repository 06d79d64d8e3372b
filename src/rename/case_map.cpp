#include "case_map.h"

#include <algorithm>

namespace tolbrisk {
namespace {

char16_t mapUnit(const CaseMapPair* pairs, std::size_t count, char16_t unit) {
  const CaseMapPair* end = pairs + count;
  const CaseMapPair* found =
      std::lower_bound(pairs, end, unit, [](const CaseMapPair& pair, char16_t c) { return pair.from < c; });
  return found != end && found->from == unit ? found->to : unit;
}

}  // namespace

char16_t upperCaseUnit(char16_t unit) {
  if (unit < 0x80) return unit >= u'a' && unit <= u'z' ? char16_t(unit - 0x20) : unit;
  return mapUnit(kUpperPairs, kUpperPairsCount, unit);
}

char16_t lowerCaseUnit(char16_t unit) {
  if (unit < 0x80) return unit >= u'A' && unit <= u'Z' ? char16_t(unit + 0x20) : unit;
  return mapUnit(kLowerPairs, kLowerPairsCount, unit);
}

}  // namespace tolbrisk
