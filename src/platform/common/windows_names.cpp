#include "common/windows_names.h"

namespace tolbrisk {
namespace {

char16_t upper(char16_t c) {
  return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c;
}

bool isReservedCharacter(char16_t c) {
  return (c >= 1 && c <= 31) || std::u16string_view(u"<>:\"|?*").find(c) != std::u16string_view::npos;
}

// Windows counts the Latin-1 superscripts as digits of a port too.
bool isDigitOfAPort(char16_t c) {
  return (c >= u'0' && c <= u'9') || c == u'\u00B9' || c == u'\u00B2' || c == u'\u00B3';
}

bool equalsIgnoringCase(std::u16string_view name, std::u16string_view upperName) {
  if (name.size() != upperName.size()) return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (upper(name[i]) != upperName[i]) return false;
  }
  return true;
}

// CON, PRN, AUX, NUL, the consoles' CONIN$ and CONOUT$, or COM0-9 and LPT0-9 (COM\u00B2 and
// the like too), in any letter case.
bool isDeviceName(std::u16string_view base) {
  for (std::u16string_view device : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"}) {
    if (equalsIgnoringCase(base, device)) return true;
  }
  return base.size() == 4 && isDigitOfAPort(base[3]) &&
         (equalsIgnoringCase(base.substr(0, 3), u"COM") || equalsIgnoringCase(base.substr(0, 3), u"LPT"));
}

// The part of the name that Win32 compares with the device names: up to the first dot, as
// NUL.txt and NUL.tar.gz are NUL too, without the spaces before it, as "NUL .txt" is NUL.
std::u16string_view deviceBase(std::u16string_view name) {
  std::u16string_view base = name.substr(0, name.find(u'.'));
  while (!base.empty() && base.back() == u' ') base.remove_suffix(1);
  return base;
}

}  // namespace

const char16_t* windowsNameProblem(std::u16string_view name) {
  for (const char16_t c : name) {
    if (isReservedCharacter(c)) {
      return u"holds a character Windows does not allow in a name (< > : \" | ? * or a control character)";
    }
  }
  if (isDeviceName(deviceBase(name))) {
    return u"is a device name on Windows (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9, LPT0-9, also "
           u"with an extension)";
  }
  if (!name.empty() && (name.back() == u'.' || name.back() == u' ')) {
    return u"ends with a dot or a space, which Windows programs drop from a name";
  }
  return nullptr;
}

}  // namespace tolbrisk
