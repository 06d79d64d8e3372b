// Names as a terminal may be given them: control characters spelled out, all else kept.
#include "common/shown_name.h"

#include <gtest/gtest.h>

namespace tolbrisk {
namespace {

TEST(AppendVisibly, SpellsOutC0DelAndC1AndTheBytesThatWouldBeC1) {
  const struct {
    std::u16string name, shown;
  } cases[] = {
      {u"x\x1b[31mred", u"x\\x1B[31mred"},
      {u"tab\there\nline\r", u"tab\\x09here\\x0Aline\\x0D"},
      {std::u16string(u"nul\0", 4), u"nul\\x00"},
      {u"del\x7f c1\u0085\u009b\u009f", u"del\\x7F c1\\x85\\x9B\\x9F"},
      {u"byte \xdc9b", u"byte \\x9B"},  // 0x9B of a name that is not UTF-8
      {u"kept \xdcff \xdca0 \u00a0 \u00e9 \\x1B", u"kept \xdcff \xdca0 \u00a0 \u00e9 \\x1B"},
  };
  for (const auto& c : cases) {
    std::u16string line = u"> ";
    appendVisibly(line, c.name);
    EXPECT_EQ(line, u"> " + c.shown);
  }
}

}  // namespace
}  // namespace tolbrisk
