// Matching through the public API: captures of every iteration, group tables, match chains,
// ranges, and patterns deep or long enough to break an engine that recurses.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "tolbrisk/regex/dotnet_regex.h"

namespace rx = tolbrisk::regex;

namespace {

rx::Regex compiled(std::u16string_view pattern, unsigned options = rx::None) {
  rx::CompileResult result = rx::compile(pattern, options);
  EXPECT_TRUE(result.ok) << "pattern did not compile";
  return result.regex;
}

TEST(RegexMatch, GroupsKeepEveryCaptureLastWins) {
  rx::Regex regex = compiled(u"(?:(\\w)(\\d)?)+");
  rx::Match m = rx::match(regex, u"a1bc2");
  ASSERT_EQ(m.status, rx::MatchStatus::Matched);
  ASSERT_EQ(m.groups.size(), 3u);
  EXPECT_EQ(m.groups[0].length, 5);
  ASSERT_EQ(m.groups[1].captures.size(), 3u);
  EXPECT_EQ(m.groups[1].index, 3);  // c
  ASSERT_EQ(m.groups[2].captures.size(), 2u);
  EXPECT_EQ(m.groups[2].index, 4);
}

TEST(RegexMatch, BalancingGroupsPopCaptures) {
  rx::Regex regex = compiled(u"^(?:(?<o>\\()|(?<-o>\\))|[^()])*(?(o)(?!))$");
  EXPECT_EQ(rx::match(regex, u"(a(b)c)").status, rx::MatchStatus::Matched);
  EXPECT_EQ(rx::match(regex, u"(a(b)c").status, rx::MatchStatus::NoMatch);
  rx::Match m = rx::match(compiled(u"(?<o>a)+(?<c-o>b)+"), u"aabb");
  ASSERT_EQ(m.status, rx::MatchStatus::Matched);
  EXPECT_FALSE(m.groups[1].success);  // every o was popped
  ASSERT_EQ(m.groups[2].captures.size(), 2u);
  // Each capture spans from the popped capture's end to here: first (2,0), then (1,2).
  EXPECT_EQ(m.groups[2].captures[0].index, 2);
  EXPECT_EQ(m.groups[2].captures[0].length, 0);
  EXPECT_EQ(m.groups[2].captures[1].index, 1);
  EXPECT_EQ(m.groups[2].captures[1].length, 2);
}

TEST(RegexMatch, GroupTablesFollowDotNetNumbering) {
  rx::Regex regex = compiled(u"(?<year>\\d+)-(\\d+)(?<7>x)?(?<m>y)?");
  // Names take the lowest numbers left free: year 2, m 3; the explicit 7 stays.
  EXPECT_EQ(rx::groupNumbers(regex), (std::vector<int>{0, 1, 2, 3, 7}));
  EXPECT_EQ(rx::groupNames(regex), (std::vector<std::u16string>{u"0", u"1", u"year", u"m", u"7"}));
  EXPECT_EQ(rx::groupNumberFromName(regex, u"m"), 3);
  EXPECT_EQ(rx::groupNumberFromName(regex, u"nope"), -1);
  EXPECT_EQ(rx::groupNameFromNumber(regex, 2), u"year");
  EXPECT_EQ(rx::groupNameFromNumber(regex, 4), u"");
}

TEST(RegexMatch, NextMatchMovesOnAfterEmptyMatch) {
  rx::Regex regex = compiled(u"a*");
  std::u16string_view input = u"baa";
  rx::Match m = rx::match(regex, input);
  std::vector<std::pair<int, int>> spans;
  while (m.status == rx::MatchStatus::Matched) {
    spans.emplace_back(m.groups[0].index, m.groups[0].length);
    m = rx::nextMatch(regex, input, m);
  }
  EXPECT_EQ(spans, (std::vector<std::pair<int, int>>{{0, 0}, {1, 2}, {3, 0}}));
}

TEST(RegexMatch, RangeIsTheWholeTextForAnchors) {
  rx::Regex regex = compiled(u"^b+$");
  rx::Match m = rx::match(regex, u"abbc", 1, 2);
  ASSERT_EQ(m.status, rx::MatchStatus::Matched);
  EXPECT_EQ(m.groups[0].index, 1);
  EXPECT_EQ(m.groups[0].length, 2);
  EXPECT_EQ(rx::match(regex, u"abbc", 1).status, rx::MatchStatus::NoMatch);
}

// The start scan walks back over a leading loop and reads a literal prefix ahead, a lookaround
// of one unit looks one unit on, and a row of literal units reads ahead, all inside the
// searched range only.
TEST(RegexMatch, StartScanStaysInsideTheSearchedRange) {
  auto span = [](const rx::Match& m) {
    return m.status == rx::MatchStatus::Matched ? std::pair{m.groups[0].index, m.groups[0].length}
                                                : std::pair{-1, 0};
  };
  rx::Regex loop = compiled(u"\\s*\\(");
  EXPECT_EQ(span(rx::match(loop, u"   (", 2)), (std::pair{2, 2}));
  EXPECT_EQ(span(rx::match(loop, u"   (", 1, 3)), (std::pair{1, 3}));
  // A lookaround of one unit sees nothing past the range's edges.
  EXPECT_EQ(span(rx::match(compiled(u"(?<=a)b"), u"ab", 1, 1)), (std::pair{-1, 0}));
  EXPECT_EQ(span(rx::match(compiled(u"(?<!a)b"), u"ab", 1, 1)), (std::pair{1, 1}));
  EXPECT_EQ(span(rx::match(compiled(u"b(?!c)"), u"bc", 0, 1)), (std::pair{0, 1}));
  EXPECT_EQ(span(rx::match(compiled(u"b(?=[^x])"), u"bc", 0, 1)), (std::pair{-1, 0}));
  EXPECT_EQ(span(rx::match(compiled(u"\\d+abc"), u"12abc", 0, 4)), (std::pair{-1, 0}));
  rx::Regex prefix = compiled(u"abc");
  EXPECT_EQ(span(rx::match(prefix, u"xabcd", 0, 3)), (std::pair{-1, 0}));
  EXPECT_EQ(span(rx::match(prefix, u"xabcd", 1, 3)), (std::pair{1, 3}));
}

TEST(RegexMatch, LookbehindOfAnyLengthRunsRightToLeft) {
  rx::Match m = rx::match(compiled(u"(?<=(a+)(b+))c"), u"xaabbbc");
  ASSERT_EQ(m.status, rx::MatchStatus::Matched);
  EXPECT_EQ(m.groups[1].index, 1);
  EXPECT_EQ(m.groups[1].length, 2);
  EXPECT_EQ(m.groups[2].length, 3);
}

TEST(RegexMatch, DeepNestingAndLongInputsDoNotOverflowTheStack) {
  std::u16string deep(50000, u'(');
  deep += u'a';
  deep += std::u16string(50000, u')');
  rx::Regex regex = compiled(deep);
  EXPECT_EQ(rx::match(regex, u"xa").status, rx::MatchStatus::Matched);

  std::u16string longInput(200000, u'a');
  longInput += u'c';
  rx::Match m = rx::match(compiled(u"(a|b)*c"), longInput);
  ASSERT_EQ(m.status, rx::MatchStatus::Matched);
  EXPECT_EQ(m.groups[1].captures.size(), 200000u);
  EXPECT_EQ(rx::match(compiled(u"[a-z-[b-[c-[d]]]]"), u"d").status, rx::MatchStatus::Matched);
}

// d. would take the unit past the end of "abcd", and a from -1 would look before it.
TEST(RegexMatch, StartOrRangeOutsideTheInputFindsNothing) {
  rx::Regex regex = compiled(u"[ad].");
  const std::u16string_view input = u"abcd";
  for (int startat : {-1, 5})
    EXPECT_EQ(rx::match(regex, input, startat).status, rx::MatchStatus::NoMatch) << startat;
  struct Range {
    int beginning;
    int length;
  };
  for (Range r : {Range{3, 2}, Range{-1, 3}, Range{2, -1}, Range{5, 0}, Range{0x7FFFFFFF, 0x7FFFFFFF}}) {
    EXPECT_EQ(rx::match(regex, input, r.beginning, r.length).status, rx::MatchStatus::NoMatch)
        << r.beginning << "," << r.length;
  }
}

// A backreference keeps memoization out, so the budget is what stops this one.
TEST(RegexMatch, StepBudgetStopsCatastrophicBacktracking) {
  rx::Match m = rx::match(compiled(u"^(a+)+\\1$"), u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!");
  EXPECT_EQ(m.status, rx::MatchStatus::Timeout);
}

// A raised stop flag ends a long search long before its budget would: this one matches after
// about a million steps when nobody asks it to stop.
TEST(RegexMatch, RaisedStopFlagEndsALongSearch) {
  const rx::Regex regex = compiled(u"^(?:(a+)+\\1!|a+_(\\d+))$");
  const std::u16string name = std::u16string(16, u'a') + u"_12";
  std::atomic<bool> stop{false};
  rx::watchStopFlag(&stop);
  EXPECT_EQ(rx::match(regex, name).status, rx::MatchStatus::Matched);
  stop = true;
  EXPECT_EQ(rx::match(regex, name).status, rx::MatchStatus::Timeout);
  std::u16string output;
  EXPECT_EQ(rx::replaceAll(regex, *rx::parseReplacement(regex, u"$2").replacement, name, output),
            rx::ReplaceStatus::Timeout);
  rx::watchStopFlag(nullptr);
  EXPECT_EQ(rx::match(regex, name).status, rx::MatchStatus::Matched);
}

TEST(RegexMatch, NestedLoopsOfOneUnitFailFastAsInDotNet) {
  std::u16string xs(40, u'x');
  for (const char16_t* pattern : {u"(?:x+x+)+y", u"(?:x+)+y", u"(?:\\w*)+\\."}) {
    EXPECT_EQ(rx::match(compiled(pattern), xs).status, rx::MatchStatus::NoMatch);
  }
  rx::Match m = rx::match(compiled(u"(?:a+a*?)+?b"), u"aaab");
  ASSERT_EQ(m.status, rx::MatchStatus::Matched);
  EXPECT_EQ(m.groups[0].length, 4);
}

// Each of these greedy loops is made atomic, or must not be; either way the match must be the
// one full backtracking finds.
TEST(RegexMatch, AtomicLoopsKeepTheMatchesOfBacktracking) {
  struct Case {
    const char16_t* pattern;
    const char16_t* input;
    int index;  // -1 for no match
    int length;
  };
  const Case cases[] = {
      {u"(\\d+)\\.", u"v12.3", 1, 3},  // before a unit it cannot match
      {u"a+[^a]", u"aaab", 0, 4},     {u"a+[^a]", u"aaa", -1, 0},
      {u"a+$", u"aa\n", 0, 2},  // $ after a loop that never takes \n
      {u"(?m)a+$", u"aab\naa", 4, 2}, {u"\\d+\\z", u"12\n", -1, 0},
      {u"x*y|x*", u"xxx", 0, 3},                                    // each branch on its own follower
      {u"(?:a+b)+c", u"ababc", 0, 5}, {u"[a-c]+b", u"aabc", 0, 3},  // overlapping sets still give back
      {u"\\w+\\d", u"abc1", 0, 4},    {u"[^x]+$", u"ab\ncd", 0, 5},
      {u"a+(?=ab)", u"aaab", 0, 2},  // a lookahead is not the next unit
      {u"(?<=a+)b", u"aab", 2, 1},   // lookbehinds run right to left, untouched
      {u"(a+)(?:b|a)", u"aaa", 0, 3},
  };
  for (const Case& c : cases) {
    rx::Match m = rx::match(compiled(c.pattern), c.input);
    if (c.index < 0) {
      EXPECT_EQ(m.status, rx::MatchStatus::NoMatch) << "pattern " << &c - cases;
      continue;
    }
    ASSERT_EQ(m.status, rx::MatchStatus::Matched) << "pattern " << &c - cases;
    EXPECT_EQ(m.groups[0].index, c.index) << "pattern " << &c - cases;
    EXPECT_EQ(m.groups[0].length, c.length) << "pattern " << &c - cases;
  }
}

TEST(RegexMatch, ResultExpandsForOneMatch) {
  rx::Regex regex = compiled(u"(\\d+)");
  rx::Match m = rx::match(regex, u"ab12cd");
  auto replacement = rx::parseReplacement(regex, u"[$1|$`|$']").replacement;
  EXPECT_EQ(rx::result(*replacement, u"ab12cd", m), u"[12|ab|cd]");
}

}  // namespace
