// The usual catalogue of catastrophic patterns on names of 255 units, searched with a step
// budget far too small for backtracking alone (each would time out without memoization):
// the answers are .NET's, from Mono where it finishes (the matches) and by hand where it
// would not (no match: nothing lets the loop reach the end, or there are too few a's).
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "interpreter.h"
#include "program.h"
#include "tolbrisk/regex/dotnet_regex.h"

namespace rx = tolbrisk::regex;

namespace {

constexpr std::uint64_t kSmallBudget = 300'000;

std::u16string repeated(std::u16string_view piece, std::size_t count) {
  std::u16string out;
  for (std::size_t i = 0; i < count; ++i) out += piece;
  return out;
}

std::u16string upper(std::u16string text) {
  for (char16_t& c : text)
    if (c < 0x80) c = static_cast<char16_t>(std::toupper(c));
  return text;
}

struct CatalogueCase {
  const char16_t* pattern;
  std::u16string input;
  int index;  // of the first match; -1 for none
  int length;
};

TEST(RedosCatalogue, LinearWhereThePatternAllows) {
  const std::u16string as = std::u16string(254, u'a') + u"!";
  const std::u16string words = repeated(u"photo ", 43).substr(0, 254) + u"!";
  const std::u16string nineteenAs = repeated(u"abbbbbbbbbbbb", 19) + u"bbbbbbbb";
  const std::u16string twentyAs = repeated(u"abbbbbbbbbbb", 20) + std::u16string(15, u'b');
  const CatalogueCase cases[] = {
      {u"(a+)+$", as, -1, 0},
      {u"(a|aa)+$", as, -1, 0},
      {u"(.*a){20}", nineteenAs, -1, 0},
      {u"(\\w+\\s?)+$", words, -1, 0},
      {u"([a-z]+)*\\d", as, -1, 0},
      {u"(a+?)+?$", as, -1, 0},
      {u"(a|aa)+?$", as, -1, 0},
      {u"(\\w+?\\s?"
       u"?)+?$",
       words, -1, 0},
      {u"(a+)+$", std::u16string(255, u'a'), 0, 255},
      {u"(.*a){20}", twentyAs, 0, 229},
      {u"(.*a){20}", std::u16string(u"x").append(twentyAs, 0, 254), 0, 230},
      {u"(\\w+\\s?)+$", u"holiday photo 2023", 0, 18},
      {u"([a-z]+)*\\d", u"abc1", 0, 4},
  };
  for (const CatalogueCase& c : cases) {
    for (unsigned options : {unsigned{rx::None}, unsigned{rx::IgnoreCase}}) {
      const std::u16string input = options == rx::IgnoreCase ? upper(c.input) : c.input;
      rx::CompileResult compiled = rx::compile(c.pattern, options);
      ASSERT_TRUE(compiled.ok);
      rx::Runner& runner = rx::threadRunner();
      runner.steps = rx::kStepBudget - kSmallBudget;
      const int end = static_cast<int>(input.size());
      rx::SearchResult found = rx::search(runner, *compiled.regex.program, input.data(), 0, end, 0, 0);
      const std::string name =
          std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern)) +
          (options == rx::IgnoreCase ? " (IgnoreCase)" : "");
      if (c.index < 0) {
        EXPECT_EQ(found, rx::SearchResult::NoMatch) << name;
        continue;
      }
      ASSERT_EQ(found, rx::SearchResult::Matched) << name;
      EXPECT_EQ(rx::matchIndex(runner, 0), c.index) << name;
      EXPECT_EQ(rx::matchLength(runner, 0), c.length) << name;
    }
  }
}

}  // namespace
