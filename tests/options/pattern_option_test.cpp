// The -r option: the case-insensitive, unanchored search for r([0-9]+)([io])(.*) in a piece.
#include <gtest/gtest.h>

#include "recording_console.h"
#include "tolbrisk/options/options.h"

namespace tolbrisk {
namespace {

const PatternEntry kAbsent = std::nullopt;
const PatternEntry kEmpty = std::u16string();

std::u16string noPatternLine(std::u16string_view piece) {
  return u"Passed over '" + std::u16string(piece) + u"': not an option (a pattern is -r#i or -r#o)\n";
}

struct PatternCase {
  const char* what;
  std::vector<std::u16string> cmdArgs;
  std::vector<PatternEntry> inputs;
  std::vector<PatternEntry> outputs;
  std::u16string output = u"";
};

TEST(PatternOption, StoresTheTextAtTheNumberAndKindItNames) {
  const PatternCase cases[] = {
      {"the camera pair",
       {u"-r0iIMG_([0-9]+).JPG", u"-r0oPhoto$1.jpg"},
       {u"IMG_([0-9]+).JPG"},
       {u"Photo$1.jpg"}},
      {"letters in any case, leading zeros", {u"-R01Ifoo"}, {kEmpty, u"foo"}, {kEmpty}},
      {"many leading zeros", {u"-r0000000000000000000002Ox"}, {kEmpty}, {kEmpty, kAbsent, u"x"}},
      {"unknown kind letter", {u"-r1xfoo"}, {kEmpty}, {kEmpty}, noPatternLine(u"-r1xfoo")},
      {"no digit", {u"-rifoo"}, {kEmpty}, {kEmpty}, noPatternLine(u"-rifoo")},
      {"empty text is present", {u"-r1i"}, {kEmpty, kEmpty}, {kEmpty}},
      {"search passes over an r without digits", {u"-rx", u"r2obar"}, {kEmpty}, {kEmpty, kAbsent, u"bar"}},
      {"growth leaves absent entries", {u"-r3ix"}, {kEmpty, kAbsent, kAbsent, u"x"}, {kEmpty}},
      {"later text wins", {u"-r0ifirst", u"-r0isecond"}, {u"second"}, {kEmpty}},
      {"spaces and case of the text kept", {u"-r0i A b", u"C"}, {u" A b C"}, {kEmpty}},
      {"text cut at a space and hyphen",
       {u"-r0oa -b"},
       {kEmpty},
       {u"a"},
       u"Passed over '-b': not an option, cut from RegEx 1's output pattern, as \" -\" ends a pattern (an "
       u"output "
       u"pattern cannot hold a space and a hyphen)\n"},
      {"space, hyphen and space are text", {u"-r0o$2 - $1$3"}, {kEmpty}, {u"$2 - $1$3"}},
      {"dotted capital I is the input kind", {u"-R0\u0130IMG_(\\d+)"}, {u"IMG_(\\d+)"}, {kEmpty}},
      {"trailing quotes trimmed, inner kept", {u"-r0o\"x\"y\"\""}, {kEmpty}, {u"\"x\"y"}},
      {"text stops at a line feed", {u"-r0iline\nrest"}, {u"line"}, {kEmpty}},
  };
  for (const PatternCase& c : cases) {
    testing::resetConsole();
    const PatternTable table = parseOptions(c.cmdArgs).patterns;
    EXPECT_EQ(table.inputPatterns, c.inputs) << c.what;
    EXPECT_EQ(table.outputPatterns, c.outputs) << c.what;
    EXPECT_EQ(testing::recordedOutput(), c.output) << c.what;
  }
}

TEST(PatternOption, LargestNumberGrowsTheOutputListToItsLimit) {
  testing::resetConsole();
  const PatternTable table = parseOptions({u"-r32767o!"}).patterns;
  ASSERT_EQ(table.outputPatterns.size(), 32768u);
  EXPECT_EQ(table.outputPatterns.back(), u"!");
}

TEST(PatternOption, NumberAbove32767IsIgnoredWithOneLineNamingTheOption) {
  for (const std::u16string number : {u"32768", u"99999", u"65536", u"123456789012345678901234567890"}) {
    testing::resetConsole();
    const RunSettings settings = parseOptions({u"-s", u"-r" + number + u"ifoo", u"-r1ibar"});
    EXPECT_EQ(testing::recordedOutput(), u"Processing sub directories\nIgnored option -r" + number +
                                             u"ifoo: pattern number above 32767\n");
    const std::vector<PatternEntry> inputs = {kEmpty, u"bar"};
    EXPECT_EQ(settings.patterns.inputPatterns, inputs);
  }
}

}  // namespace
}  // namespace tolbrisk
