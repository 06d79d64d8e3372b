#include "common/windows_names.h"

namespace tolbrisk {
namespace {

char16_t upper(char16_t c) {
  return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

bool isReservedCharacter(char16_t c) {
  return (c >= 1 && c <= 31) || std::u16string_view(u"<>:\"|?*").find(c) != std::u16string_view::npos;
}

bool isDigitOfAPort(char16_t c) {
  return (c >= u'1' && c <= u'9') || c == u'\u00B9' || c == u'\u00B2' || c == u'\u00B3';
}

// CON, PRN, AUX and NUL, or COM1, lpt3, COM\u00B2 and the like, in any letter case.
bool isDeviceName(std::u16string_view base) {
  if (base.size() != 3 && base.size() != 4) return false;
  const char16_t stem[] = {upper(base[0]), upper(base[1]), upper(base[2])};
  const std::u16string_view letters(stem, 3);
  if (base.size() == 3)
    return letters == u"CON" || letters == u"PRN" || letters == u"AUX" || letters == u"NUL";
  return isDigitOfAPort(base[3]) && (letters == u"COM" || letters == u"LPT");
}

}  // namespace

const char16_t* windowsNameProblem(std::u16string_view name) {
  for (const char16_t c : name) {
    if (isReservedCharacter(c)) {
      return u"holds a character Windows does not allow in a name (< > : \" | ? * or a control character)";
    }
  }
  // NUL.txt and NUL.tar.gz are NUL too.
  if (isDeviceName(name.substr(0, name.find(u'.')))) {
    return u"is a device name on Windows (CON, PRN, AUX, NUL, COM1-9, LPT1-9, also with an extension)";
  }
  if (!name.empty() && (name.back() == u'.' || name.back() == u' ')) {
    return u"ends with a dot or a space, which Windows programs drop from a name";
  }
  return nullptr;
}

}  // namespace tolbrisk
