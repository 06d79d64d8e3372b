#include "unit_case_posix.h"

#include <locale.h>
#include <wctype.h>

namespace tolbrisk {

char16_t upcaseUnitByUnicode(char16_t c) {
  // The C.UTF-8 locale maps all of Unicode whatever the user's locale is.
  static const locale_t unicode = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  if (c >= 0xD800 && c <= 0xDFFF) return c;  // halves of pairs and bytes kept from bad UTF-8
  if (unicode == locale_t{}) return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
  const wint_t mapped = towupper_l(c, unicode);
  return mapped <= 0xFFFF ? char16_t(mapped) : c;
}

}  // namespace tolbrisk
