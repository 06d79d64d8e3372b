// The matcher of plain rows against the interpreter: which programs it takes, and on generated
// rows and texts the same answer, capture for capture, as the interpreter gives for the same
// program without its row; searches that backtrack long still end as the interpreter's do.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <random>
#include <string>
#include <vector>

#include "find_match.h"
#include "interpreter.h"
#include "program.h"
#include "regex_dump.h"
#include "tolbrisk/regex/dotnet_regex.h"

namespace rx = tolbrisk::regex;

namespace {

rx::Regex compiled(std::u16string_view pattern, unsigned options = rx::None) {
  rx::CompileResult result = rx::compile(pattern, options);
  EXPECT_TRUE(result.ok) << rx::dumpText(pattern);
  return result.regex;
}

TEST(LinearMatcher, TakesPlainRowsOnly) {
  struct Case {
    const char16_t* pattern;
    bool row;
  };
  const Case cases[] = {
      {u"IMG_([0-9]+)\\.JPG", true},
      {u"(.*) - (.*)\\.mp3", true},
      {u"^(?<year>\\d{4})-(\\d\\d?)\\b.*?$", true},
      {u"a{2,5}?[^b]*\\Gc+?\\B\\Z", true},
      {u"((a)b(c))", true},
      {u"", true},
      {u"a(?=b)", true},
      {u"(?<!\\d)(\\d)(?!\\d)", true},
      {u"\\.(?=.*\\.)", true},
      {u"(x)(?!ab)c", true},
      {u"^\\W+|\\W+(?=\\.\\w+$)", true},
      {u"ab|cd|e+f", true},
      {u"(a)|bc", false},            // an alternative that makes a group
      {u"(a|bc)", false},            // an alternation inside a group
      {u"(a)\\1", false},            // backreference
      {u"(?<=ab)c", false},          // lookbehind of more than a unit
      {u"a(?=(b))", false},          // a group inside a lookahead
      {u"a(?=b(?=cd))", false},      // a lookahead inside a lookahead
      {u"(ab)+", false},             // a repeated group
      {u"(?:ab)*", false},           // a repeated group that captures nothing
      {u"(?<a>x)(?<b-a>y)", false},  // balancing
      {u"(?(a)b|c)", false},         // conditional
      {u"(?>a+)b", false},           // atomic group
  };
  for (const Case& c : cases)
    EXPECT_EQ(compiled(c.pattern).program->linear.usable, c.row) << rx::dumpText(c.pattern);
}

// The two ways of one search agree: the same result and, on a match, every capture of every
// slot. The row's runner is used again from search to search, as a thread's is, so that what
// one search leaves in it cannot stand in for what the next must record.
void expectSameSearch(const rx::Program& row, const std::u16string& text, int beginning, int end, int from,
                      const std::string& what) {
  thread_local rx::Runner a;
  rx::Runner b;
  const rx::SearchResult ra = rx::findMatch(a, row, text.data(), beginning, end, from, from);
  const rx::SearchResult rb = rx::search(b, row, text.data(), beginning, end, from, from);
  ASSERT_EQ(ra, rb) << what;
  if (ra != rx::SearchResult::Matched) return;
  for (int slot = 0; slot < row.slotCount; ++slot) {
    const std::size_t s = static_cast<std::size_t>(slot);
    ASSERT_EQ(a.captureCount[s], b.captureCount[s]) << what << " slot " << slot;
    for (int i = 0; i < a.captureCount[s] * 2; ++i)
      ASSERT_EQ(a.captures[s][static_cast<std::size_t>(i)], b.captures[s][static_cast<std::size_t>(i)])
          << what << " slot " << slot;
  }
}

// A random row: units of every kind under every quantifier, anchors, lookarounds of one unit,
// lookaheads of a few units, and (where groups) groups numbered and named around runs of them.
std::u16string generatedRow(std::mt19937& random, bool groups) {
  static const char16_t* const kUnits[] = {u"a",   u"b",   u"A",      u"1",      u"_",      u"-",
                                           u" ",   u"\\.", u".",      u"[a-c]",  u"[^b]",   u"\\d",
                                           u"\\w", u"\\s", u"\\W",    u"[aB1]",  u"[0-9]",  u"\\n",
                                           u"i",   u"k",   u"\u212A", u"\u0130", u"[^\\n]", u"x"};
  static const char16_t* const kQuantifiers[] = {u"",  u"",    u"",      u"*",     u"+",
                                                 u"?", u"{2}", u"{1,3}", u"{0,2}", u"{2,}"};
  static const char16_t* const kAnchors[] = {u"^", u"$", u"\\A", u"\\z", u"\\Z", u"\\b", u"\\B", u"\\G"};
  static const char16_t* const kOpens[] = {u"(", u"(?<n>", u"(?<m>", u"(?:", u"(?i:", u"(?-i:"};
  static const char16_t* const kLooks[] = {u"(?=", u"(?!", u"(?<=", u"(?<!"};
  auto pick = [&random](auto& list) {
    return list[std::uniform_int_distribution<std::size_t>(0, std::size(list) - 1)(random)];
  };
  auto addUnit = [&](std::u16string& to) {
    to += pick(kUnits);
    to += pick(kQuantifiers);
    if (random() % 3 == 0 && to.back() != u'\\') to += u'?';  // lazy
  };
  std::u16string pattern;
  int open = 0;
  const int items = std::uniform_int_distribution<int>(1, 6)(random);
  for (int i = 0; i < items; ++i) {
    const int what = std::uniform_int_distribution<int>(0, 11)(random);
    if (what == 0) {
      pattern += pick(kAnchors);
    } else if (what == 1 && groups) {
      pattern += pick(kOpens);
      ++open;
    } else if (what == 2 && open > 0) {
      pattern += u')';
      --open;
    } else if (what == 3) {
      pattern += pick(kLooks);
      pattern += pick(kUnits);
      pattern += u')';
    } else if (what == 4 && random() % 3 == 0) {
      // A lookahead of a loop of all units but one, then a unit, as (?=.*\.): one scan.
      static const char16_t* const kScanLoops[] = {u".*", u".*?", u"[^a]*", u".{0,2}", u".?", u"[^\\n]+"};
      pattern += random() % 2 == 0 ? u"(?=" : u"(?!";
      pattern += pick(kScanLoops);
      pattern += pick(kUnits);
      pattern += u')';
    } else if (what == 4) {
      // A lookahead of a row that backtracks, as (?=.*\.) does, or an anchor in it.
      pattern += random() % 2 == 0 ? u"(?=" : u"(?!";
      const int units = std::uniform_int_distribution<int>(1, 3)(random);
      for (int u = 0; u < units; ++u) addUnit(pattern);
      if (random() % 3 == 0) pattern += pick(kAnchors);
      pattern += u')';
    } else {
      addUnit(pattern);
    }
  }
  for (; open > 0; --open) pattern += u')';
  return pattern;
}

// A row, or now and then an alternation of rows that make no groups, some of them empty, the
// first often anchored at the beginning, as in ^\W+|\W+(?=\.\w+$).
std::u16string generatedPattern(std::mt19937& random) {
  if (random() % 4 != 0) return generatedRow(random, true);
  auto alternative = [&random] {
    return random() % 5 == 0 ? std::u16string() : generatedRow(random, false);
  };
  std::u16string pattern(random() % 2 == 0 ? u"^" : u"");
  pattern += alternative();
  for (int n = std::uniform_int_distribution<int>(1, 2)(random); n > 0; --n)
    pattern += u'|' + alternative();
  return pattern;
}

std::u16string generatedText(std::mt19937& random) {
  static const std::u16string kAlphabet = u"aabbcAB019_- .\nikK\u212A\u0130x";
  std::u16string text(std::uniform_int_distribution<std::size_t>(0, 10)(random), u'a');
  for (char16_t& c : text) c = kAlphabet[random() % kAlphabet.size()];
  return text;
}

TEST(LinearMatcher, AgreesWithTheInterpreterCaptureForCapture) {
  const unsigned kOptions[] = {
      rx::None,       rx::IgnoreCase,      rx::Multiline,
      rx::Singleline, rx::ExplicitCapture, rx::IgnoreCase | rx::Multiline | rx::Singleline};
  std::mt19937 random(13);
  int rows = 0;
  const int kPatterns = 3000;
  for (int n = 0; n < kPatterns; ++n) {
    const std::u16string pattern = generatedPattern(random);
    const unsigned options = kOptions[random() % std::size(kOptions)];
    const rx::CompileResult compiled = rx::compile(pattern, options);
    if (!compiled.ok || !compiled.regex.program->linear.usable) continue;
    ++rows;
    const rx::Program& row = *compiled.regex.program;
    for (int t = 0; t < 8; ++t) {
      const std::u16string text = generatedText(random);
      const int length = static_cast<int>(text.size());
      // The whole text, and a range inside it whose edges the anchors take for the text's.
      const int beginning = length > 2 && t % 2 == 1 ? 1 : 0;
      const int end = length > 2 && t % 2 == 1 ? length - 1 : length;
      for (int from = beginning; from <= end; ++from)
        expectSameSearch(row, text, beginning, end, from,
                         rx::dumpText(pattern) + " options " + std::to_string(options) + " on \"" +
                             rx::dumpText(text) + "\" from " + std::to_string(from));
    }
  }
  // Nearly every generated pattern is a row; the rest (a quantifier on an anchor) is refused.
  EXPECT_GT(rows, kPatterns * 8 / 10);
}

// Past the beginning, an alternation whose one alternative left begins with a loop that may
// take its follower's unit skips to that unit: the same answers as every attempt would give.
TEST(LinearMatcher, SkipsToTheFollowerPastTheBeginningAsTheInterpreterFinds) {
  const char16_t* const kPatterns[] = {u"^\\W+|\\W+(?=\\.\\w+$)", u"^a|[ab]*b",
                                       u"\\A\\s|[ .]+?\\.",       u"^x|\\w+1",
                                       u"^-|[^b]*?b(?=a)",        u"\\Ab|^a|\\W*[-.]"};
  std::mt19937 random(7);
  for (const char16_t* pattern : kPatterns) {
    const rx::Regex regex = compiled(pattern, rx::IgnoreCase);
    const rx::Program& row = *regex.program;
    ASSERT_TRUE(row.linear.usable && row.linear.pastFollowSet >= 0) << rx::dumpText(pattern);
    for (int t = 0; t < 300; ++t) {
      const std::u16string text = generatedText(random);
      const int length = static_cast<int>(text.size());
      for (int from = 0; from <= length; ++from)
        expectSameSearch(row, text, 0, length, from,
                         rx::dumpText(pattern) + " on \"" + rx::dumpText(text) + "\"");
    }
  }
}

// A lookahead of a loop of all units but one, then a unit, is answered by one scan for the
// two: within the loop's most, before the unit it stops at, up to the end of the range.
TEST(LinearMatcher, ScansForTheUnitALookaheadOfALoopLooksFor) {
  const char16_t* const kPatterns[] = {u"\\.(?=.*\\.)", u"a(?!.*b)", u"(x)(?=.{0,2}y)(.)", u"^(?=.*?_)\\w+",
                                       u"-(?=.*-)|_"};
  const std::u16string texts[] = {u"my.holiday.photo.from.2023.jpg",
                                  u"a.b\n.c.",
                                  u"xay xy\nx..y x...y",
                                  u"ab_-cd_-",
                                  u"a-b\na-b-_",
                                  u"a\nb a",
                                  std::u16string(40, u'.')};
  for (const char16_t* pattern : kPatterns) {
    const rx::Regex regex = compiled(pattern);
    const rx::Program& row = *regex.program;
    ASSERT_TRUE(std::any_of(row.linear.items.begin(), row.linear.items.end(),
                            [](const rx::LinearItem& item) { return item.kind == rx::LinearItem::Scan; }))
        << rx::dumpText(pattern);
    for (const std::u16string& text : texts) {
      const int length = static_cast<int>(text.size());
      for (int end = 0; end <= length; ++end)
        for (int from = 0; from <= end; ++from)
          expectSameSearch(row, text, 0, end, from,
                           rx::dumpText(pattern) + " on \"" +
                               rx::dumpText(text.substr(0, static_cast<std::size_t>(end))) + "\" from " +
                               std::to_string(from));
    }
  }
}

// Loops of one unit one after another over a long run backtrack far; the row is handed to the
// interpreter, whose memo ends the search within a budget too small for backtracking alone.
TEST(LinearMatcher, HandsLongSearchesToTheInterpreter) {
  // Loops of different sets, which the reductions cannot merge into one.
  const rx::Regex regex = compiled(u"\\d*[0-8]*[1-9]*[2-9]*xy");
  ASSERT_TRUE(regex.program->linear.usable);
  const std::u16string digits = std::u16string(3000, u'7') + u"x";
  rx::Runner runner;
  runner.steps = rx::kStepBudget - 300'000;
  EXPECT_EQ(rx::findMatch(runner, *regex.program, digits.data(), 0, 3001, 0, 0), rx::SearchResult::NoMatch);
}

// Out of budget, or told to stop, a row gives Timeout where the interpreter does: a plain row,
// a row in a lookahead and an alternation of rows alike.
TEST(LinearMatcher, TimesOutAsTheInterpreterDoes) {
  const std::u16string digits = std::u16string(60, u'7') + u"x";
  std::atomic<bool> stop{false};
  rx::watchStopFlag(&stop);
  struct Case {
    std::uint64_t stepsBefore;
    bool stopRaised;
  };
  for (const char16_t* pattern :
       {u"[0-9]*[0-8]*[1-9]*xy", u"(?=[0-9]*[0-8]*[1-9]*xy)", u"^y|[0-9]*[0-8]*[1-9]*xy"}) {
    const rx::Regex regex = compiled(pattern);
    const rx::Program& program = *regex.program;
    ASSERT_TRUE(program.linear.usable) << rx::dumpText(pattern);
    for (const Case c : {Case{rx::kStepBudget - 500, false}, Case{4'096 - 500, true}}) {
      stop = c.stopRaised;
      const std::string what = rx::dumpText(pattern) + (c.stopRaised ? " told to stop" : " out of budget");
      rx::Runner row;
      row.steps = c.stepsBefore;
      EXPECT_EQ(rx::findMatch(row, program, digits.data(), 0, 61, 0, 0), rx::SearchResult::Timeout)
          << "row " << what;
      rx::Runner interpreter;
      interpreter.steps = c.stepsBefore;
      EXPECT_EQ(rx::search(interpreter, program, digits.data(), 0, 61, 0, 0), rx::SearchResult::Timeout)
          << "interpreter " << what;
    }
  }
  rx::watchStopFlag(nullptr);
}

}  // namespace
