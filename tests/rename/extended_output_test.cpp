// The output language of -x on its own: which texts hold its forms, how a malformed one is
// refused, and the names it gives from a file's facts.
#include <gtest/gtest.h>

#include "case_map.h"
#include "date_format.h"
#include "extended_output.h"
#include "file_order.h"

namespace tolbrisk {
namespace {

std::string narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? char(c) : '?';
  return out;
}

regex::Regex compiled(std::u16string_view pattern) {
  regex::CompileResult result = regex::compile(pattern, regex::IgnoreCase);
  EXPECT_TRUE(result.ok) << narrow(pattern);
  return result.regex;
}

TEST(ReadExtendedOutput, GivesNothingForTextsWithoutAFormSoTheEngineAloneReplaces) {
  for (const std::u16string_view text :
       {u"", u"$1.jpg", u"\\\\U$1", u"$${:n}", u"a\\b\\", u"${1}{:n}", u"$:n}", u"\\x\\U", u"{:f}"}) {
    const ExtendedOutputResult result = readExtendedOutput(compiled(u"(a)"), text);
    EXPECT_TRUE(result.ok) << narrow(text);
    // "\x\U" ends in a marker: the only text of these with a form.
    EXPECT_EQ(result.output.has_value(), text == u"\\x\\U") << narrow(text);
  }
}

TEST(ReadExtendedOutput, RefusesMalformedFormsSayingWhich) {
  const struct {
    std::u16string_view text;
    std::u16string_view errorStart;
  } cases[] = {
      {u"${:q}", u"\"${:q}\" is none of"},
      {u"${:}", u"\"${:}\" is none of"},
      {u"${:N}", u"\"${:N}\" is none of"},
      {u"${:n:abc}", u"\"${:n:abc}\" is no counter"},
      {u"${:n:}", u"\"${:n:}\" is no counter"},
      {u"${:n:1+}", u"\"${:n:1+}\" is no counter"},
      {u"${:n:+1}", u"\"${:n:+1}\" is no counter"},
      {u"${:n:1234567890}", u"\"${:n:1234567890}\" is no counter"},
      {u"${:n1}", u"\"${:n1}\" is no counter"},
      {u"${:f:x}", u"\"${:f:x}\" takes nothing after the f"},
      {u"${:m}", u"\"${:m}\" needs a date format"},
      {u"${:c:}", u"\"${:c:}\" needs a date format"},
      {u"${:m:ddd}", u"\"${:m:ddd}\": \"ddd\" is a date form this program does not write"},
      {u"${:m:MMM}", u"\"${:m:MMM}\": \"MMM\" is a date form"},
      {u"${:m:zz}", u"\"${:m:zz}\": \"z\" is a date letter this program does not write"},
      {u"${:m:'yyyy}", u"\"${:m:'yyyy}\" has no closing brace"},
      {u"${:m:\"a}", u"\"${:m:\"a}\" has no closing brace"},
      {u"x${:n", u"\"${:n\" has no closing brace"},
      {u"${:m:yyyy\\}", u"\"${:m:yyyy\\}\" has no closing brace"},
  };
  for (const auto& c : cases) {
    const ExtendedOutputResult result = readExtendedOutput(compiled(u"a"), c.text);
    EXPECT_FALSE(result.ok) << narrow(c.text);
    EXPECT_TRUE(result.error.starts_with(c.errorStart)) << narrow(c.text) << ": " << narrow(result.error);
  }
}

struct NameCase {
  std::u16string_view pattern, output, name;
  std::int64_t counterIndex;
  std::u16string_view expected;
};

// Facts read without a creation time, as Linux gives them where its file system keeps none.
FileStat knownStat() {
  FileStat stat;
  stat.ok = true;
  return stat;
}

TEST(ReplaceExtended, CasesCountsAndFactsEveryMatchOfTheName) {
  const NameCase cases[] = {
      {u"^(.)(.*)$", u"\\u$1\\L$2", u"sUMMER.JPG", 0, u"Summer.jpg"},
      {u"(\\.[^.]+)$", u"\\L$1", u"IMG_1.JPG", 0, u"IMG_1.jpg"},
      {u"^[^.]+", u"\\U$0", u"\u00e9t\u00e9.txt", 0, u"\u00c9T\u00c9.txt"},
      {u"^.*$", u"\\U$0", u"stra\u00dfe \u0131", 0, u"STRA\u00dfE \u0131"},
      {u"^(\\w+) (\\w+)$", u"\\U$1\\E $2 \\l$2", u"ab Cd", 0, u"AB Cd cd"},
      // \u wins over \L for its one character; an empty group passes the marker on.
      {u"^(x?)(\\w+)$", u"\\u\\L$1$2", u"hELLO", 0, u"Hello"},
      {u"^.*$", u"\\U${:f}\\E-$0", u"a", 0, u"TRIP-a"},
      {u"IMG", u"${:n}", u"IMG_IMG", 4, u"5_5"},
      {u"^IMG", u"${:n:001}", u"IMG", 0, u"001"},
      {u"^IMG", u"${:n:001}", u"IMG", 1000, u"1001"},
      {u"^IMG", u"${:n:0010+5}", u"IMG", 2, u"0020"},
      {u"^IMG", u"${:n:100-1}", u"IMG", 99, u"001"},
      {u"^IMG", u"${:n:100-1}", u"IMG", 101, u"-001"},
      {u"^IMG", u"${:n:0}", u"IMG", 0, u"0"},
      {u"_", u"${:n:7+0}", u"a_b_c", 3, u"a7b7c"},
      {u"x", u"\\U${:n}", u"abc", 0, u"abc"},  // no match: the name as it is
      {u"", u"[\\u]", u"ab", 0, u"[]a[]b[]"},
      {u"b", u"$${:n}\\\\U", u"abc", 0, u"a${:n}\\\\Uc"},
  };
  for (const NameCase& c : cases) {
    const ExtendedOutputResult read = readExtendedOutput(compiled(c.pattern), c.output);
    ASSERT_TRUE(read.ok) << narrow(c.output);
    std::u16string newName;
    if (!read.output) {
      ASSERT_EQ(regex::replaceAll(compiled(c.pattern),
                                  *regex::parseReplacement(compiled(c.pattern), c.output).replacement,
                                  c.name, newName),
                regex::ReplaceStatus::Done);
    } else {
      FileFacts facts{.folderPath = u"/nowhere",
                      .folderName = u"Trip",
                      .name = c.name,
                      .counterIndex = c.counterIndex,
                      .stat = knownStat()};
      const ExtendedReplace replace =
          replaceExtended(compiled(c.pattern), *read.output, facts, newName, 255);
      EXPECT_EQ(replace.status, regex::ReplaceStatus::Done);
      EXPECT_EQ(replace.matched, c.expected != c.name) << narrow(c.output);
    }
    EXPECT_EQ(newName, c.expected) << narrow(c.output) << " on " << narrow(c.name) << ": "
                                   << narrow(newName);
  }
}

TEST(ReplaceExtended, NamesTheFactThatIsMissingAndStopsAtTheLongestName) {
  const ExtendedOutputResult created = readExtendedOutput(compiled(u"^"), u"${:c:yyyy}_");
  ASSERT_TRUE(created.output);
  std::u16string newName;
  FileFacts facts{
      .folderPath = u"/nowhere", .folderName = u"", .name = u"a", .counterIndex = 0, .stat = knownStat()};
  ExtendedReplace replace = replaceExtended(compiled(u"^"), *created.output, facts, newName, 255);
  EXPECT_TRUE(replace.matched);
  EXPECT_EQ(replace.missingFact, u"the file system keeps no creation time for it");

  facts.stat = FileStat{};
  facts.stat->reason = u"Permission denied";
  replace = replaceExtended(compiled(u"^"), *created.output, facts, newName, 255);
  EXPECT_EQ(replace.missingFact, u"its times could not be read: Permission denied");

  const ExtendedOutputResult counted = readExtendedOutput(compiled(u"a"), u"\\U$0$0$0");
  facts.name = u"aaaaaaaaaa";
  replace = replaceExtended(compiled(u"a"), *counted.output, facts, newName, 20);
  EXPECT_EQ(replace.status, regex::ReplaceStatus::TooLong);
  EXPECT_EQ(newName, std::u16string(20, u'A'));
}

TEST(AppendDate, WritesEachFieldAsDotNetsInvariantCultureDoes) {
  const LocalTime time{2024, 3, 7, 21, 5, 4, 12'345'678};
  const LocalTime midnight{987, 12, 31, 0, 0, 0, 0};
  const struct {
    std::u16string_view format;
    const LocalTime& time;
    std::u16string_view expected;
  } cases[] = {
      {u"yyyy-MM-dd HH.mm.ss", time, u"2024-03-07 21.05.04"},
      {u"yy M d H m s", time, u"24 3 7 21 5 4"},
      {u"y yyy yyyyy", midnight, u"87 987 00987"},
      {u"hh h tt t", time, u"09 9 PM P"},
      {u"hh tt", midnight, u"12 AM"},
      {u"f ff fff fffffff", time, u"0 01 012 0123456"},
      {u"'yyyy' \"MM\" \\d %d", time, u"yyyy MM d 7"},
      {u"a_b.c:;", time, u"a_b.c:;"},
  };
  for (const auto& c : cases) {
    const DateFormatResult format = readDateFormat(c.format);
    ASSERT_EQ(format.problem, DateFormatProblem::None) << narrow(c.format);
    std::u16string text;
    appendDate(text, format.format, c.time);
    EXPECT_EQ(text, c.expected) << narrow(c.format) << ": " << narrow(text);
  }
}

// A sample of .NET's ToUpperInvariant and ToLowerInvariant, as Mono gives them.
TEST(CaseMap, MapsOneUnitForOneAsTheInvariantMappingDoes) {
  const struct {
    char16_t unit, upper, lower;
  } cases[] = {
      {u'a', u'A', u'a'},
      {u'Z', u'Z', u'z'},
      {u'1', u'1', u'1'},
      {u'\u00e9', u'\u00c9', u'\u00e9'},
      {u'\u00ff', u'\u0178', u'\u00ff'},
      {u'\u00df', u'\u00df', u'\u00df'},
      {u'\u0130', u'\u0130', u'\u0130'},
      {u'\u0131', u'\u0131', u'\u0131'},
      {u'\u01c4', u'\u01c4', u'\u01c6'},
      {u'\u03c3', u'\u03a3', u'\u03c3'},
      {u'\u044f', u'\u042f', u'\u044f'},
      {u'\u0585', u'\u0555', u'\u0585'},
      {u'\u1f00', u'\u1f08', u'\u1f00'},
      {u'\u24d0', u'\u24b6', u'\u24d0'},
      {u'\u2c30', u'\u2c00', u'\u2c30'},
      {u'\ua641', u'\ua640', u'\ua641'},
      {u'\uff41', u'\uff21', u'\uff41'},
      {char16_t(0xD83D), char16_t(0xD83D), char16_t(0xD83D)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(upperCaseUnit(c.unit), c.upper) << int(c.unit);
    EXPECT_EQ(lowerCaseUnit(c.unit), c.lower) << int(c.unit);
  }
}

TEST(CompareNaturally, OrdersNumbersByValueLettersWithoutCaseAndTiesByTheExactText) {
  // Each name before the next.
  const std::u16string_view names[] = {
      u"",
      u"01",
      u"1",
      u"2",
      u"9",
      u"010",
      u"10",
      u"99",
      u"100",
      u"a",
      u"A1",
      u"a1",
      u"a1b",
      u"a2",
      u"A10",
      u"a10",
      u"a10.jpg",
      u"b",
      u"IMG_9.JPG",
      u"IMG_10.JPG",
      u"img_11.jpg",
      u"IMG_99999999999999999999999.JPG",
      u"IMG_100000000000000000000000.JPG",
      u"\u00e9t\u00e9",
  };
  for (size_t i = 0; i + 1 < std::size(names); ++i) {
    EXPECT_LT(compareNaturally(names[i], names[i + 1]), 0)
        << narrow(names[i]) << " < " << narrow(names[i + 1]);
    EXPECT_GT(compareNaturally(names[i + 1], names[i]), 0)
        << narrow(names[i + 1]) << " > " << narrow(names[i]);
    EXPECT_EQ(compareNaturally(names[i], names[i]), 0) << narrow(names[i]);
  }
}

// The keys a folder is sorted by first: where two names' keys differ, they must say what the
// full compare says.
TEST(NaturalKey, NeverOrdersTwoNamesAgainstTheFullCompare) {
  const std::u16string_view pieces[] = {
      u"a",  u"B",         u"_",          u".",    u" ",      u"0",      u"00", u"1", u"7",      u"9",
      u"10", u"123456789", u"0000000001", u"IMG_", u"\u00e9", u"\u212a", u"k",  u"~", u"\uff11", u"-"};
  std::uint32_t seed = 21;
  const auto next = [&seed](std::uint32_t below) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % below;
  };
  std::vector<std::u16string> names;
  for (int i = 0; i < 3000; ++i) {
    std::u16string name;
    for (std::uint32_t n = next(7); n > 0; --n) name += pieces[next(std::size(pieces))];
    names.push_back(name);
  }
  for (size_t i = 0; i + 1 < names.size(); ++i) {
    const std::uint64_t a = naturalKey(names[i]), b = naturalKey(names[i + 1]);
    if (a == b) continue;
    EXPECT_EQ(a < b, compareNaturally(names[i], names[i + 1]) < 0)
        << narrow(names[i]) << " | " << narrow(names[i + 1]);
  }
}

}  // namespace
}  // namespace tolbrisk
