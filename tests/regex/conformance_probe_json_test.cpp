// The probe's JSON must carry every UTF-16 code unit both ways, lone surrogates included,
// or cases about surrogates would be judged on mangled text.
#include "json_utf16.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tolbrisk::probe {
namespace {

struct RoundTrip {
  const char* line;      // a request as the oracle's tools write it
  std::u16string units;  // the text it carries
};

TEST(ProbeJson, ReadsAndWritesEveryCodeUnitAsTheOracleDoes) {
  const RoundTrip cases[] = {
      {R"({"s":"IMG_1.JPG"})", u"IMG_1.JPG"},
      {R"({"s":"\u00e9\u212a"})", u"\u00e9\u212a"},
      {R"({"s":"\ud83d\ude00.png"})", u"\xD83D\xDE00.png"},
      {R"({"s":"a\ud800b"})",
       u"a\xD800"
       u"b"},
      {R"({"s":"\udfff\ud800"})", u"\xDFFF\xD800"},
      {R"({"s":"\udbff\udfff"})", u"\xDBFF\xDFFF"},
      {R"({"s":"\\ud800 \\\u0041"})", u"\\ud800 \\A"},
      {R"({"s":"\"\n\u0001"})", u"\"\n\u0001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(toUtf16(parseJsonLine(c.line)["s"].get<std::string>()), c.units);
    Json back = {{"s", fromUtf16(c.units)}};
    EXPECT_EQ(parseJsonLine(dumpJsonLine(back)), parseJsonLine(c.line));
    std::string dumped = dumpJsonLine(back);
    EXPECT_TRUE(std::all_of(dumped.begin(), dumped.end(), [](char b) { return b > 0; }));
  }
}

TEST(ProbeJson, WritesALoneSurrogateAsOneEscape) {
  Json value = {{"s", fromUtf16(u"x\xDC00")}};
  EXPECT_EQ(dumpJsonLine(value), R"({"s":"x\udc00"})");
}

TEST(ProbeJson, RejectsMalformedLines) {
  EXPECT_THROW(parseJsonLine(R"({"s":"\u12"})"), Json::exception);
  EXPECT_THROW(parseJsonLine(R"({"s":)"), Json::exception);
}

}  // namespace
}  // namespace tolbrisk::probe
