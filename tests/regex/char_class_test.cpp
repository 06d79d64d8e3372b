#include "char_class.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tolbrisk::regex {
namespace {

CharSet build(const std::function<void(ClassBuilder&)>& fill) {
  ClassBuilder builder;
  fill(builder);
  return freeze(builder);
}

CharSet property(std::u16string_view name, bool negate = false, bool ignoreCase = false) {
  return build([&](ClassBuilder& b) {
    EXPECT_TRUE(addUnicodeProperty(b, name, negate, ignoreCase));
    if (ignoreCase) addCaseEquivalences(b);
  });
}

// Every member of a set, in order; for sets expected to be small.
std::u16string members(const CharSet& set) {
  std::u16string out;
  for (int c = 0; c <= 0xFFFF; ++c) {
    if (contains(set, static_cast<char16_t>(c))) out.push_back(static_cast<char16_t>(c));
  }
  return out;
}

std::u16string asciiExcept(std::u16string_view excluded) {
  std::u16string out;
  for (char16_t c = 0; c < 0x80; ++c) {
    if (excluded.find(c) == std::u16string_view::npos) out.push_back(c);
  }
  return out;
}

TEST(GeneralCategory, OneCodeUnitOfEachCategoryAndTheTableEdges) {
  struct Case {
    char16_t c;
    int category;
  };
  const Case cases[] = {
      {u'A', 0},
      {u'a', 1},
      {u'\u01C5', 2},
      {u'\u02B0', 3},
      {u'\u05D0', 4},
      {u'\u0300', 5},
      {u'\u0903', 6},
      {u'\u20DD', 7},
      {u'5', 8},
      {u'\u0663', 8},
      {u'\u2160', 9},
      {u'\u00B2', 10},
      {u' ', 11},
      {u'\u2028', 12},
      {u'\u2029', 13},
      {u'\0', 14},
      {u'\u200D', 15},
      {char16_t{0xD800}, 16},
      {char16_t{0xDFFF}, 16},
      {u'\uE000', 17},
      {u'\uF8FF', 17},
      {u'_', 18},
      {u'-', 19},
      {u'(', 20},
      {u')', 21},
      {u'\u00AB', 22},
      {u'\u00BB', 23},
      {u'!', 24},
      {u'+', 25},
      {u'$', 26},
      {u'^', 27},
      {u'\u00A9', 28},
      {u'\u0378', 29},
      {u'\uFFFF', 29},
      // Ranges given by their ends in the data, and a code unit first assigned in 15.0.
      {u'\u4E00', 4},
      {u'\u9FFF', 4},
      {u'\uAC00', 4},
      {u'\uD7A3', 4},
      {u'\uD7A4', 29},
      {u'\u0CF3', 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(generalCategory(c.c), c.category) << std::hex << int(c.c);
  }
}

TEST(UnicodeProperty, CategoriesAndGroups) {
  struct Case {
    std::u16string_view name;
    char16_t in;
    char16_t out;
  };
  const Case cases[] = {
      {u"Lu", u'A', u'a'},      {u"Ll", u'a', u'A'},
      {u"Lt", u'\u01C5', u'A'}, {u"Nd", u'\u0663', u'\u00B2'},
      {u"Cn", u'\u0378', u'a'}, {u"Cs", char16_t{0xDC00}, u'a'},
      {u"L", u'\u01C5', u'1'},  {u"M", u'\u20DD', u'a'},
      {u"N", u'\u2160', u'a'},  {u"Z", u'\u2029', u'\t'},
      {u"C", u'\u0378', u'a'},  {u"C", u'\uE000', u'a'},
      {u"P", u'_', u'+'},       {u"S", u'^', u'_'},
  };
  for (const Case& c : cases) {
    const CharSet set = property(c.name);
    const CharSet negated = property(c.name, true);
    EXPECT_TRUE(contains(set, c.in)) << std::string(c.name.begin(), c.name.end());
    EXPECT_FALSE(contains(set, c.out)) << std::string(c.name.begin(), c.name.end());
    EXPECT_FALSE(contains(negated, c.in)) << std::string(c.name.begin(), c.name.end());
    EXPECT_TRUE(contains(negated, c.out)) << std::string(c.name.begin(), c.name.end());
  }
}

TEST(UnicodeProperty, NamedBlocksWithTheDialectsSpellingsAndRanges) {
  struct Case {
    std::u16string_view name;
    char16_t first;
    char16_t last;
  };
  const Case cases[] = {
      {u"IsBasicLatin", 0x0000, 0x007F},
      {u"IsLatin-1Supplement", 0x0080, 0x00FF},
      {u"IsGreek", 0x0370, 0x03FF},
      {u"IsGreekandCoptic", 0x0370, 0x03FF},
      {u"IsCyrillicSupplement", 0x0500, 0x052F},
      {u"IsCombiningMarksforSymbols", 0x20D0, 0x20FF},
      {u"IsMiscellaneousMathematicalSymbols-A", 0x27C0, 0x27EF},
      {u"IsCJKUnifiedIdeographs", 0x4E00, 0x9FFF},
      {u"IsHighPrivateUseSurrogates", 0xDB80, 0xDBFF},
      {u"IsPrivateUse", 0xE000, 0xF8FF},
      {u"IsSpecials", 0xFFF0, 0xFFFF},
  };
  for (const Case& c : cases) {
    const std::string name(c.name.begin(), c.name.end());
    const CharSet set = property(c.name);
    EXPECT_TRUE(contains(set, c.first) && contains(set, c.last)) << name;
    EXPECT_FALSE(c.first > 0 && contains(set, char16_t(c.first - 1))) << name;
    EXPECT_FALSE(c.last < 0xFFFF && contains(set, char16_t(c.last + 1))) << name;
    const CharSet negated = property(c.name, true);
    EXPECT_FALSE(contains(negated, c.first) || contains(negated, c.last)) << name;
    EXPECT_TRUE(c.first == 0 || contains(negated, char16_t(c.first - 1))) << name;
  }
}

TEST(UnicodeProperty, UnknownNamesAreRefused) {
  // Names are case-sensitive, and blocks newer than the dialect's list are unknown.
  const std::u16string_view names[] = {u"",
                                       u"lu",
                                       u"LC",
                                       u"L&",
                                       u"Letter",
                                       u"Isgreek",
                                       u"Greek",
                                       u"IsGreek ",
                                       u"IsGreekAndCoptic",
                                       u"IsTifinagh",
                                       u"IsLatinExtended-C",
                                       u"IsLatin1Supplement"};
  for (std::u16string_view name : names) {
    ClassBuilder builder;
    EXPECT_FALSE(addUnicodeProperty(builder, name, false)) << std::string(name.begin(), name.end());
    EXPECT_TRUE(builder.ranges.empty() && builder.categories.empty());
  }
}

TEST(UnicodeProperty, IgnoreCaseMergesTheCasedLetterCategoriesAndFoldsBlocks) {
  EXPECT_TRUE(contains(property(u"Lu", false, true), u'b'));
  EXPECT_TRUE(contains(property(u"Lt", false, true), u'B'));
  EXPECT_FALSE(contains(property(u"Ll", true, true), u'A'));
  EXPECT_FALSE(contains(property(u"Lm", false, true), u'a'));
  // A block is a range, so it takes the case equivalents of its members.
  const CharSet latin = property(u"IsBasicLatin", false, true);
  EXPECT_TRUE(contains(latin, u'\u212A') && contains(latin, u'\u0130'));
  EXPECT_FALSE(contains(latin, u'\u0131'));
  const CharSet notLatin = property(u"IsBasicLatin", true, true);
  EXPECT_TRUE(contains(notLatin, u'k') && contains(notLatin, u'i'));
  EXPECT_FALSE(contains(notLatin, u'a'));
}

TEST(Shorthands, WordDigitAndSpaceCharacters) {
  struct Case {
    char16_t c;
    bool word, boundaryWord, digit, space;
  };
  const Case cases[] = {
      {u'a', true, true, false, false},        {u'Z', true, true, false, false},
      {u'_', true, true, false, false},        {u'7', true, true, true, false},
      {u'\u0663', true, true, true, false},    {u'\u00B2', false, false, false, false},
      {u'\u01C5', true, true, false, false},   {u'\u02B0', true, true, false, false},
      {u'\u0300', true, true, false, false},   {u'\u0903', false, false, false, false},
      {u'\u20DD', false, false, false, false}, {u'\u203F', true, true, false, false},
      {u'-', false, false, false, false},      {u'\u200C', false, true, false, false},
      {u'\u200D', false, true, false, false},  {u'\u200B', false, false, false, false},
      {u' ', false, false, false, true},       {u'\t', false, false, false, true},
      {u'\r', false, false, false, true},      {u'\u000B', false, false, false, true},
      {u'\u0085', false, false, false, true},  {u'\u00A0', false, false, false, true},
      {u'\u1680', false, false, false, true},  {u'\u180E', false, false, false, false},
      {u'\u2028', false, false, false, true},  {u'\u2029', false, false, false, true},
      {u'\u3000', false, false, false, true},  {u'\uFEFF', false, false, false, false},
  };
  const CharSet word = build([](ClassBuilder& b) { addWordClass(b, false); });
  const CharSet nonDigit = build([](ClassBuilder& b) { addDigitClass(b, true); });
  const CharSet space = build([](ClassBuilder& b) { addSpaceClass(b, false); });
  for (const Case& c : cases) {
    EXPECT_EQ(isWordChar(c.c), c.word) << std::hex << int(c.c);
    EXPECT_EQ(isBoundaryWordChar(c.c), c.boundaryWord) << std::hex << int(c.c);
    EXPECT_EQ(contains(word, c.c), c.word) << std::hex << int(c.c);
    EXPECT_EQ(contains(nonDigit, c.c), !c.digit) << std::hex << int(c.c);
    EXPECT_EQ(contains(space, c.c), c.space) << std::hex << int(c.c);
  }
}

TEST(Shorthands, WordClassAgreesWithIsWordCharEverywhere) {
  // The class and the predicate are built differently (range list against ASCII test and
  // category lookup); \W must be the exact complement.
  const CharSet word = build([](ClassBuilder& b) { addWordClass(b, false); });
  const CharSet nonWord = build([](ClassBuilder& b) { addWordClass(b, true); });
  for (int c = 0; c <= 0xFFFF; ++c) {
    const char16_t u = static_cast<char16_t>(c);
    ASSERT_EQ(contains(word, u), isWordChar(u)) << std::hex << c;
    ASSERT_NE(contains(nonWord, u), isWordChar(u)) << std::hex << c;
  }
}

TEST(CaseEquivalents, SimpleLowercaseMappingsOnly) {
  struct Case {
    char16_t c;
    std::u16string others;
  };
  const Case cases[] = {
      {u'k', u"K\u212A"},  // Kelvin sign
      {u'\u212A', u"Kk"},
      {u'i', u"I\u0130"},  // dotted capital I lowercases to i
      {u'\u0130', u"Ii"},
      {u'\u0131', u""},        // dotless i has no lowercase mapping
      {u'\u00DF', u"\u1E9E"},  // sharp s, never ss
      {u'\u03C3', u"\u03A3"},  // final sigma lowercases to itself
      {u'\u03C2', u""},
      {u'\u00B5', u""},              // micro sign only uppercases
      {u'\u01C5', u"\u01C4\u01C6"},  // title-case digraph
      {u'\u03F4', u"\u0398\u03B8"},
      {u'\u2126', u"\u03A9\u03C9"},
      {u'\u10A0', u"\u2D00"},
      {u'1', u""},
      {u'\uFFFF', u""},
  };
  for (const Case& c : cases) {
    char16_t out[4];
    const int n = caseEquivalents(c.c, out);
    ASSERT_GE(n, 1);
    EXPECT_EQ(out[0], c.c);
    std::u16string others(out + 1, out + n);
    std::sort(others.begin(), others.end());
    EXPECT_EQ(others, c.others) << std::hex << int(c.c);
  }
}

TEST(CaseEquivalences, RangesGainTheirCaseVariantsOnly) {
  struct Case {
    char16_t first, last;
    std::u16string in, out;
  };
  const Case cases[] = {
      {u'\u00C0', u'\u00DE', u"\u00E0\u00FE", u"\u00F7"},
      {u'\u00D7', u'\u00D8', u"\u00F8", u"\u00F7"},
      {u'\u0391', u'\u03AB', u"\u03B1\u03C3\u03CB", u"\u03C2"},
      {u'\u1F18', u'\u1F1F', u"\u1F10", u"\u1F17"},
      {u'\u24B6', u'\u24D0', u"\u24E9\u24B6", u"\u24EA"},
      {u'\u10A0', u'\u10C5', u"\u2D00\u2D25", u"\u1F4F"},
  };
  for (const Case& c : cases) {
    const CharSet set = build([&](ClassBuilder& b) {
      addRange(b, c.first, c.last);
      addCaseEquivalences(b);
    });
    for (char16_t in : c.in) EXPECT_TRUE(contains(set, in)) << std::hex << int(in);
    for (char16_t out : c.out) EXPECT_FALSE(contains(set, out)) << std::hex << int(out);
  }
  const CharSet letters = build([](ClassBuilder& b) {
    addRange(b, u'a', u'z');
    addCaseEquivalences(b);
  });
  EXPECT_EQ(members(letters), u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz\u0130\u212A");
}

TEST(CaseEquivalences, NegatedClassExcludesEveryCaseOfItsMembers) {
  const CharSet set = build([](ClassBuilder& b) {
    addRange(b, u'a', u'a');
    b.negated = true;
    addCaseEquivalences(b);
  });
  EXPECT_FALSE(contains(set, u'a') || contains(set, u'A'));
  EXPECT_TRUE(contains(set, u'b') && contains(set, u'\u212A'));
}

TEST(CaseEquivalences, WholeRangeStaysOneRange) {
  ClassBuilder builder;
  addRange(builder, 0, 0xFFFF);
  addCaseEquivalences(builder);
  ASSERT_EQ(builder.ranges.size(), 1u);
  EXPECT_EQ(builder.ranges[0].first, 0);
  EXPECT_EQ(builder.ranges[0].last, 0xFFFF);
}

TEST(Subtraction, NestedNegatedAndCaseInsensitive) {
  struct Level {
    std::u16string_view ranges;  // pairs of first, last
    bool negated;
  };
  struct Case {
    std::vector<Level> levels;
    bool ignoreCase;
    std::u16string expected;  // within ASCII
  };
  const Case cases[] = {
      {{{u"az", false}, {u"dw", false}, {u"mo", false}}, false, u"abcmnoxyz"},
      {{{u"09", false}, {u"22446688", false}}, false, u"013579"},
      {{{u"14", true}, {u"36", false}}, false, asciiExcept(u"123456")},
      {{{u"az", false}, {u"aaeeiioouu", false}}, true, u"BCDFGHJKLMNPQRSTVWXYZbcdfghjklmnpqrstvwxyz"},
      {{{u"az", false}, {u"az", true}}, false, u"abcdefghijklmnopqrstuvwxyz"},
  };
  for (const Case& c : cases) {
    ClassBuilder top;
    ClassBuilder* level = &top;
    for (std::size_t i = 0; i < c.levels.size(); ++i) {
      if (i > 0) level = &addSubtraction(*level);
      for (std::size_t k = 0; k + 1 < c.levels[i].ranges.size(); k += 2) {
        addRange(*level, c.levels[i].ranges[k], c.levels[i].ranges[k + 1]);
      }
      level->negated = c.levels[i].negated;
      if (c.ignoreCase) addCaseEquivalences(*level);
    }
    const CharSet set = freeze(top);
    std::u16string ascii;
    for (char16_t ch = 0; ch < 0x80; ++ch) {
      if (contains(set, ch)) ascii.push_back(ch);
    }
    EXPECT_EQ(ascii, c.expected);
  }
}

TEST(Subtraction, DeepChainFreezesAndIsDestroyedWithoutRecursion) {
  // [a-z-[a-z-[a-z-...]]]: the innermost class survives, the next takes it away, and so on.
  // Built from the top down, and from the innermost class up as a parser closing brackets does.
  constexpr int kDepth = 200001;
  ClassBuilder top;
  ClassBuilder* level = &top;
  for (int i = 0; i < kDepth; ++i) {
    if (i > 0) level = &addSubtraction(*level);
    addRange(*level, u'a', u'z');
  }
  EXPECT_EQ(members(freeze(top)), u"abcdefghijklmnopqrstuvwxyz");

  ClassBuilder inner;
  addRange(inner, u'a', u'z');
  for (int i = 1; i < kDepth - 1; ++i) {
    ClassBuilder outer;
    addRange(outer, u'a', u'z');
    addSubtraction(outer, std::move(inner));
    inner = std::move(outer);
  }
  EXPECT_TRUE(freeze(inner).ranges.empty());
}

TEST(CharSetMembership, EdgesOfTheAsciiBitmapAndOfTheCodeUnitRange) {
  const CharSet set = build([](ClassBuilder& b) {
    addRange(b, u'\u0083', u'\u0083');
    addRange(b, u'\u007A', u'\u0081');
    addRange(b, u'\uFFFC', u'\uFFFF');
    addRange(b, u'\u0082', u'\u0082');
  });
  EXPECT_EQ(members(set),
            u"\u007A\u007B\u007C\u007D\u007E\u007F\u0080\u0081\u0082\u0083"
            u"\uFFFC\uFFFD\uFFFE\uFFFF");
  EXPECT_EQ(set.ranges.size(), 2u);
  const CharSet everything = build([](ClassBuilder& b) { b.negated = true; });
  EXPECT_TRUE(contains(everything, 0) && contains(everything, u'\uFFFF'));
  const CharSet nothing = build([](ClassBuilder& b) {
    addRange(b, 0, 0xFFFF);
    b.negated = true;
  });
  EXPECT_TRUE(nothing.ranges.empty());
  EXPECT_FALSE(contains(nothing, 0) || contains(nothing, u'a'));
}

}  // namespace
}  // namespace tolbrisk::regex
