#include "unit_case_posix.h"

#include <locale.h>
#include <wctype.h>

namespace tolbrisk {

char16_t changeUnitCase(char16_t c, LetterCase letterCase) {
  // The C.UTF-8 locale maps all of Unicode whatever the user's locale is.
  static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  if (c >= 0xD800 && c <= 0xDFFF) return c;  // halves of pairs and bytes kept from bad UTF-8
  if (unicode == locale_t{}) {
    if (letterCase == LetterCase::Upper) return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
  }
  const wint_t mapped = letterCase == LetterCase::Upper ? towupper_l(c, unicode) : towlower_l(c, unicode);
  return mapped <= 0xFFFF ? char16_t(mapped) : c;
}

}  // namespace tolbrisk
