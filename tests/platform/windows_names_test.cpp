// The names Windows programs cannot open although the file system creates them.
#include "common/windows_names.h"

#include <gtest/gtest.h>

#include <string>

namespace tolbrisk {
namespace {

TEST(WindowsNameProblem, RefusesTrailingDotsAndSpacesDeviceNamesAndReservedCharacters) {
  const std::u16string trailing = u"ends with a dot or a space, which Windows programs drop from a name";
  const std::u16string device =
      u"is a device name on Windows (CON, PRN, AUX, NUL, COM1-9, LPT1-9, also with an extension)";
  const std::u16string character =
      u"holds a character Windows does not allow in a name (< > : \" | ? * or a control character)";
  const struct {
    std::u16string name;
    std::u16string problem;  // empty: the name is fine
  } cases[] = {
      {u"x.", trailing},
      {u"x ", trailing},
      {u"...", trailing},
      {u"CON", device},
      {u"nul.txt", device},
      {u"Aux.tar.gz", device},
      {u"com1", device},
      {u"LPT9.log", device},
      {u"COM\u00B2", device},
      {u"a:b", character},
      {u"a<b", character},
      {u"a>b", character},
      {u"a\"b", character},
      {u"a|b", character},
      {u"a?b", character},
      {u"a*b", character},
      {u"a\x01"
       u"b",
       character},
      {u"tab\there", character},
      {u"x.jpg", u""},
      {u".hidden", u""},
      {u"COM10", u""},
      {u"COM0", u""},
      {u"CONSOLE.txt", u""},
      {u"NULL", u""},
      {u"x.CON", u""},
      {u"a b.c", u""},
      {u"\u00E9t\u00E9 \u5199\u771F", u""},
  };
  for (const auto& c : cases) {
    const char16_t* problem = windowsNameProblem(c.name);
    EXPECT_EQ(problem == nullptr ? u"" : std::u16string(problem), c.problem)
        << std::string(c.name.begin(), c.name.end());
  }
}

}  // namespace
}  // namespace tolbrisk
