// Replace-all through the whole engine: a table of pattern, options, input, replacement and
// the result .NET's Regex.Replace gives.
#include <gtest/gtest.h>

#include <string>

#include "tolbrisk/regex/dotnet_regex.h"

namespace rx = tolbrisk::regex;

namespace {

struct ReplaceCase {
  const char16_t* pattern;
  unsigned options;
  const char16_t* input;
  const char16_t* replacement;
  const char16_t* expected;
};

std::string narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    if (c < 0x80)
      out.push_back(static_cast<char>(c));
    else
      out += "\\u" + std::to_string(static_cast<int>(c));
  }
  return out;
}

std::u16string replaced(const ReplaceCase& c) {
  rx::CompileResult compiled = rx::compile(c.pattern, c.options);
  if (!compiled.ok) return u"<error " + compiled.error.message + u">";
  rx::ReplacementResult parsed = rx::parseReplacement(compiled.regex, c.replacement);
  if (!parsed.ok) return u"<error " + parsed.error.message + u">";
  std::u16string output;
  if (rx::replaceAll(compiled.regex, *parsed.replacement, c.input, output) != rx::ReplaceStatus::Done)
    return u"<timeout>";
  return output;
}

void expectAll(const ReplaceCase* cases, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const ReplaceCase& c = cases[i];
    EXPECT_EQ(narrow(replaced(c)), narrow(c.expected))
        << "pattern " << narrow(c.pattern) << " input " << narrow(c.input) << " replacement "
        << narrow(c.replacement);
  }
}

constexpr unsigned I = rx::IgnoreCase;

TEST(RegexReplace, RenamePatternsOfTheProgram) {
  const ReplaceCase cases[] = {
      {u"IMG_([0-9]+)\\.JPG", I, u"IMG_0042.JPG", u"Photo$1.jpg", u"Photo0042.jpg"},
      {u"IMG_([0-9]+)\\.JPG", I, u"img_0042.jpg", u"Photo$1.jpg", u"Photo0042.jpg"},
      {u"IMG_([0-9]+).JPG", I, u"IMG_0042.JPG", u"2$1.jpg", u"20042.jpg"},
      {u"IMG_([0-9]+)\\.JPG", I, u"DSC_0042.JPG", u"Photo$1.jpg", u"DSC_0042.JPG"},
      {u"r([0-9]+)([io])(.*)", I, u"R12Ifoo", u"[$1|$2|$3]", u"[12|I|foo]"},
  };
  expectAll(cases, std::size(cases));
}

// The substitution language, where implementations of it usually differ from .NET.
TEST(RegexReplace, DollarLanguage) {
  const ReplaceCase cases[] = {
      {u"(\\d)", I, u"file1.txt", u"$10", u"file$10.txt"},
      {u"(?<n>\\d+)", I, u"a1b.txt", u"${missing}", u"a${missing}b.txt"},
      {u"(?<n>\\d+)", I, u"a1b.txt", u"${n", u"a${nb.txt"},
      {u"(?<n>\\d+)", I, u"a1b.txt", u"${}", u"a${}b.txt"},
      {u"(?<n>\\d+)", I, u"a1b.txt", u"${ n}", u"a${ n}b.txt"},
      {u"(?<n>\\d+)", I, u"a1b.txt", u"$n", u"a$nb.txt"},
      {u"\\d", I, u"a1.txt", u"$", u"a$.txt"},
      {u"\\d", I, u"a1.txt", u"$x", u"a$x.txt"},
      {u"\\d+", I, u"a12b.txt", u"$$1", u"a$1b.txt"},
      {u"(?<year>\\d{4})-(\\d\\d)", I, u"2023-07.txt", u"$1|$2|${year}", u"07|2023|2023.txt"},
      {u"(?<5>\\d+)_(\\w+)", I, u"12_ab.txt", u"$5-$1", u"12-ab.txt"},
      {u"(?<2>a)(b)", I, u"ab.txt", u"[$1][$2][$3]", u"[b][a][$3].txt"},
      {u"(?<1>a)(b)", I, u"ab.txt", u"[$1][$2]", u"[b][$2].txt"},
      {u"(?<n>\\d)(?<n>\\d)", I, u"a12b.txt", u"${n}", u"a2b.txt"},
      {u"(a)|(b)", I, u"ab.txt", u"[$+]", u"[][b].txt"},
      {u"(x)?b", I, u"ab.txt", u"<$1>", u"a<>.txt"},
      {u"(?<a>x)(y)", I, u"xy", u"$+", u"x"},
      {u"\\d+", I, u"ab12cd.txt", u"[$']", u"ab[cd.txt]cd.txt"},
      {u"\\d+", I, u"ab12cd.txt", u"[$`]", u"ab[ab]cd.txt"},
      {u"x", I, u"axbxc", u"$_", u"aaxbxcbaxbxcc"},
      {u"(\\w+)", I, u"abc.txt", u"${1}0", u"abc0.txt0"},
      {u"(\\w+)", I, u"abc", u"$01", u"abc"},
      {u"\\d", I, u"a1.txt", u"\\$1", u"a\\$1.txt"},
      {u"\\d", I, u"a1.txt", u"\\1", u"a\\1.txt"},
      {u"(hello)\\s+(world)", 0, u"START hello    world END", u"$2 $1 $1 $2 $123$234",
       u"START world hello hello world $123$234 END"},
      {u"\\d", I, u"a1b", u"[$&][$0]", u"a[1][1]b"},
      // The largest group number is read and, as no group has it, stays literal text.
      {u"a", I, u"xa", u"$2147483647|${2147483647}", u"x$2147483647|${2147483647}"},
      {u"a", I, u"xa", u"$$2147483648|$x2147483648", u"x$2147483648|$x2147483648"},
  };
  expectAll(cases, std::size(cases));
}

TEST(RegexReplace, EmptyMatchesAndCodeUnits) {
  const ReplaceCase cases[] = {
      {u"x*", I, u"axxb", u"-", u"-a--b-"},
      {u"", I, u"abc", u"-", u"-a-b-c-"},
      {u"(?:)", I, u"\U0001F600.png", u"-", u"-\xD83D-\xDE00-.-p-n-g-"},
      {u".", I, u"\U0001F600.png", u"_", u"______"},
      {u"\\Ga", I, u"aaXaa.txt", u"b", u"bbXaa.txt"},
      {u"a{,3}", I, u"a{,3}.txt", u"#", u"#.txt"},
  };
  expectAll(cases, std::size(cases));
}

TEST(RegexReplace, UnicodeClassesAndCase) {
  const ReplaceCase cases[] = {
      {u"\\d+", I, u"\u0663\u0664.txt", u"#", u"#.txt"},
      {u"[0-9]+", I, u"\u0663\u0664.txt", u"#", u"\u0663\u0664.txt"},
      {u"\\s", I, u"a\u00A0b\u3000c\u2028d", u"_", u"a_b_c_d"},
      {u"\\w+", I, u"a\u200Db.txt", u"W", u"W\u200DW.W"},
      {u"\\bcat\\b", I, u"cat_cat.txt", u"dog", u"cat_cat.txt"},
      {u"\\bcat\\b", I, u"cat-cat.txt", u"dog", u"dog-dog.txt"},
      {u"\u0131", I, u"IRMAK.txt", u"i", u"IRMAK.txt"},
      {u"\u00DF", I, u"SS.txt", u"_", u"SS.txt"},
      {u"k", I, u"Kelvin_\u212A.txt", u"_", u"_elvin__.txt"},
      {u"[a-z-[d-w-[m-o]]]", I, u"abcmnoxyz.txt", u"_", u"_________.t_t"},
      {u"[]a]", I, u"a]b.txt", u"_", u"__b.txt"},
      {u"(?x)[ ]", I, u"a b.txt", u"_", u"a_b.txt"},
  };
  expectAll(cases, std::size(cases));
}

// The search skips positions where no match can begin: what may match empty at the start
// (an optional loop, a lookaround, an anchor) lets what follows begin it, a literal prefix is
// checked first, and a leading loop's follower is found first and the loop walked back over.
TEST(RegexReplace, SkippedStartPositionsLoseNoMatch) {
  const ReplaceCase cases[] = {
      {u"\\s*\\(", I, u"a  (b(c", u"#", u"a#b#c"},
      {u"\\s+\\(", I, u" x  ( (", u"#", u" x##"},
      {u"\\s{2,}\\(", I, u" (  (", u"#", u" (#"},
      {u"\\s*?\\(", I, u"a (", u"#", u"a#"},
      {u"\\s*(?:\\(|\\[)", I, u"a [b (", u"#", u"a#b#"},
      {u"\\w*\\d", I, u"ab1 c2", u"#", u"# #"},
      {u"a?b", I, u"xab xb", u"#", u"x# x#"},
      {u"(?:x|)y", I, u"ay xy", u"#", u"a# #"},
      {u"[a-c]*?b\\d", I, u"aab1 b2", u"#", u"# #"},
      {u"(?=\\d)\\w+", I, u"-1a b2", u"#", u"-# b#"},
      {u"\\bcat", I, u"cat bobcat cat", u"#", u"# bobcat #"},
      {u"(?<!\\d)(\\d)(?!\\d)", I, u"a1 22 3", u"<$1>", u"a<1> 22 <3>"},
      {u"^\\W+|\\W+(?=\\.\\w+$)", I, u"-- a b !!.jpg", u"", u"a b.jpg"},
      {u"IMG_\\d", I, u"IMG IMG_1 img_2 IMG_", u"#", u"IMG # # IMG_"},
      {u"abc", I, u"xab", u"#", u"xab"},
      {u"(?m)^\\s*#", I, u"a\n  #b\n#", u"@", u"a\n@b\n@"},
  };
  expectAll(cases, std::size(cases));
}

// The start scan looks for a few units eight at a time: a unit is found at every place, the
// first and the last of a block and the tail's block included, and a second after a first.
TEST(RegexReplace, TheStartScanFindsItsUnitsAtEveryPlace) {
  const struct {
    const char16_t* pattern;
    unsigned options;
    const char16_t* match;
  } scans[] = {
      {u"\\(", rx::None, u"("}, {u"q", I, u"Q"}, {u"[xyz]", rx::None, u"z"}, {u"kb", I, u"\u212AB"}};
  for (const auto& scan : scans) {
    rx::CompileResult compiled = rx::compile(scan.pattern, scan.options);
    ASSERT_TRUE(compiled.ok);
    auto replacement = rx::parseReplacement(compiled.regex, u"#").replacement;
    for (int length = 1; length <= 20; ++length) {
      for (int first = 0; first < length; ++first) {
        for (int second = first; second < length; ++second) {
          std::u16string input;
          std::u16string expected;
          for (int i = 0; i < length; ++i) {
            const bool at = i == first || i == second;
            input += at ? scan.match : u".";
            expected += at ? u"#" : u".";
          }
          std::u16string output;
          ASSERT_EQ(rx::replaceAll(compiled.regex, *replacement, input, output), rx::ReplaceStatus::Done);
          EXPECT_EQ(narrow(output), narrow(expected)) << narrow(scan.pattern) << " on " << narrow(input);
        }
      }
    }
  }
}

// A greedy loop gives back, and a lazy one takes, straight to where what follows it can begin;
// the units passed over must still be the loop's own and within its count. A lookahead fails
// at once where its first unit is missing.
TEST(RegexReplace, LoopsSkipToWhereTheFollowerCanBegin) {
  const ReplaceCase cases[] = {
      {u"\\W+(?=\\.\\w+$)", I, u"a b !!.jpg", u"", u"a b.jpg"},
      {u"a(?=b|cd)", I, u"ab ac acd", u"#", u"#b ac #cd"},
      {u"(?<=(?=ab)a)b", I, u"ab", u"#", u"a#"},
      {u"^(.+?)(\\d+)(\\..+)$", I, u"holiday photo 0042.jpg", u"$1#$2$3", u"holiday photo #0042.jpg"},
      {u"a[xy]*?b", I, u"axyzb axyb", u"#", u"axyzb #"},
      {u"a.*?b", I, u"a\nb ab", u"#", u"a\nb #"},
      {u"a.{0,2}?b", I, u"axxxb axxb", u"#", u"axxxb #"},
      {u"^(.+) - (.+)$", I, u"a - b - c", u"[$1][$2]", u"[a - b][c]"},
      {u"x.{2,}y", I, u"xyyy", u"#", u"#"},
      {u"(a*)(b?)c", I, u"aac aabc", u"[$1|$2]", u"[aa|] [aa|b]"},
      {u"(\\w+)(\\d)", I, u"ab12", u"[$1|$2]", u"[ab1|2]"},
      {u"(?:(.+?),)+", I, u"a,bb,c", u"[$1]", u"[bb]c"},
      {u"(.*)(?:x|yz)", I, u"ayzbxc", u"[$1]", u"[ayzb]c"},
      {u"\\.(?=.*\\.)", I, u"a.b.c.jpg", u" ", u"a b c.jpg"},
      {u"(.+?)\\1", I, u"abab", u"[$1]", u"[ab]"},
  };
  expectAll(cases, std::size(cases));
}

// A row of literal units runs as one opcode: each unit keeps its case equivalents, a row
// cut off by the end fails, and a row read right to left inside a lookbehind stays apart.
TEST(RegexReplace, LiteralRowsMatchAsAWhole) {
  const ReplaceCase cases[] = {
      {u"copy of ", I, u"COPY OF Copy of x", u"", u"x"}, {u"kelvin", I, u"\u212Aelvin", u"#", u"#"},
      {u"\\d+abc", I, u"12ab 12abc", u"#", u"12ab #"},   {u"(?<=ab)c", I, u"abc xc", u"#", u"ab# xc"},
      {u"(?<!ab)c", I, u"abc xc", u"#", u"abc x#"},
  };
  expectAll(cases, std::size(cases));
}

// Modern .NET skips only [::] inside a class; the [, colons and name of [:name:] are members
// like any others, so its ] closes the class. (Old .NET, and Mono, skip the whole [:name:].)
TEST(RegexReplace, PosixLikeNamesInAClassAreMembers) {
  const ReplaceCase cases[] = {
      {u"[[:x:]]", 0, u"x]|[]|:]|[|a]|x", u"#", u"#|#|#|[|a]|x"},
      {u"[[:alpha:]]+", 0, u"alpha]|h:]|b]", u"#", u"alph#|h#|b]"},
      {u"[[::]]", 0, u"[]|[|:]", u"#", u"#]|#|:]"},
      {u"[a[::]b]", 0, u"[|a|b|:", u"#", u"#|#|#|:"},
      {u"[[:]", 0, u"[|:|x", u"#", u"#|#|x"},
      {u"[a-[:x:]]", 0, u"a|b|x|:]", u"#", u"#|b|x|:]"},
  };
  expectAll(cases, std::size(cases));
}

TEST(RegexReplace, GroupsAndReferences) {
  const ReplaceCase cases[] = {
      {u"(?(x)a|b)", I, u"ab.txt", u"#", u"a#.txt"},
      {u"(a)|\\1b", I, u"ab b.txt", u"#", u"#b b.txt"},
      {u"(?<=(\\d+))x", I, u"12x34x.txt", u"[$1]", u"12[12]34[34].txt"},
      {u"(?<o>\\[)+(?<c-o>\\])+", I, u"a[[]]b.txt", u"{${c}}", u"a{[]}b.txt"},
      {u"\\101\\1010", 0, u"AA0", u"#", u"#"},
      {u"\\cA", 0, u"x\x01y", u"#", u"x#y"},
      {u"(?n)(\\d+)(?<k>[a-z])", I, u"12b.txt", u"[$1][${k}][$2]", u"[b][b][$2].txt"},
      {u"(a+)\\1", I, u"aAaA", u"<$1>", u"<aA>"},
      {u"(?i:A)b", 0, u"aB ab", u"#", u"aB #"},
      {u"(?>a+)a", 0, u"aaa", u"#", u"aaa"},
      {u"a+?b", 0, u"aaab", u"#", u"#"},
      {u"(?=a)\\w", 0, u"ba", u"#", u"b#"},
      {u"(?<!a)b", 0, u"ab cb", u"#", u"ab c#"},
  };
  expectAll(cases, std::size(cases));
}

TEST(RegexReplace, CountAndStartat) {
  rx::CompileResult compiled = rx::compile(u"a", rx::None);
  ASSERT_TRUE(compiled.ok);
  auto replacement = rx::parseReplacement(compiled.regex, u"b").replacement;
  std::u16string output;
  ASSERT_EQ(rx::replace(compiled.regex, *replacement, u"aaaa", 2, 1, output), rx::ReplaceStatus::Done);
  EXPECT_EQ(output, u"abba");
  ASSERT_EQ(rx::replace(compiled.regex, *replacement, u"aaaa", 0, 0, output), rx::ReplaceStatus::Done);
  EXPECT_EQ(output, u"aaaa");
}

TEST(RegexReplace, StartatOutsideTheInputReplacesNothing) {
  rx::CompileResult compiled = rx::compile(u"a", rx::None);
  ASSERT_TRUE(compiled.ok);
  auto replacement = rx::parseReplacement(compiled.regex, u"b").replacement;
  std::u16string output;
  for (int startat : {-1, 5}) {
    ASSERT_EQ(rx::replace(compiled.regex, *replacement, u"aaaa", -1, startat, output),
              rx::ReplaceStatus::Done);
    EXPECT_EQ(output, u"aaaa") << startat;
  }
}

// Lazy and counted loops whose body can match empty, nested in a loop, an optional or an atomic
// group: modern .NET's answers (its interpreter since the lazy-loop fix of late 2025). Older
// .NET, and Mono, leave a mark on the grouping stack after an empty lazy iteration and time
// out, crash or answer otherwise on these.
TEST(RegexReplace, LoopsOverEmptyAsModernDotNet) {
  const ReplaceCase cases[] = {
      {u"(?>()+?)", I, u"ab", u"[$1]", u"[]a[]b[]"},
      {u"(?>(a*)+?$)", I, u"b", u"[$1]", u"b[]"},
      {u"(?>(a*)+?$)", I, u"aba", u"[$1]", u"ab[a][]"},
      {u"(?:(\\G+?|a)*?x){2,}?", I, u"X.ASTb1", u"<$&>", u"X.ASTb1"},
      {u"(\\G+?){0,2}?a", I, u"X", u"<$&>", u"X"},
      {u"(?:^+?)?a", I, u"ba", u"_", u"b_"},
      {u"(?:\\G+?)??a", I, u"X", u"<$&>", u"X"},
      {u"(()+?)?", I, u"ab", u"[$1]", u"[]a[]b[]"},
      {u"(()+?){2,}", I, u"", u"<$&>", u"<>"},
      {u"((()*?)x){2}", I, u"x", u"<$&>", u"x"},
      {u"(()+?\\d){2}", I, u"1", u"<$&>", u"1"},
      {u"((()+?)a){3}", I, u"a", u"<$&>", u"a"},
      {u"(a*)+?\\1", I, u"a", u"[$1]", u"[][]"},
      {u"((a|))*?\\1", I, u"aaa", u"<$&>", u"<aa><a><>"},
      {u"(?:(?:\\b|a){1,}?){3}?$", I, u"xa", u"[$1]", u"x[$1][$1]"},
  };
  expectAll(cases, std::size(cases));
}

// A lazy loop whose one iteration matched empty, after a loop that gave an empty iteration too.
// .NET's interpreter leaves such a lazy loop without touching the grouping stack and records on
// the backtracking stack whether a way back must pop an iteration mark (the flag of the lazy-loop
// fix of late 2025). So on axa the captures close in order and the match is [0,2): group 1's
// last capture is the empty one at 1, \1 matches empty at 2, the lazy loop stops after that one
// empty iteration, "a" stays. On the second, the greedy @* gives back one @ so that \B holds
// between the last two, and the match at 10 is "@@". Mono runs the interpreter as it was before
// that fix (an empty lazy iteration pushes the old mark back on the grouping stack, and only a
// way back pops it); with that one opcode put back as it was, this engine answers as Mono does:
// ax_a, where the stale mark makes the whole match [2,2) while group 2 holds x at 1, and
// S@@-@I, where no match starts at 10.
TEST(RegexReplace, LazyLoopAfterEmptyIterationAsModernDotNet) {
  const ReplaceCase cases[] = {
      {u"(?m)(a*)*(x)((\\1)+?)", rx::None, u"axa", u"_", u"_a"},
      {u"(?n:@*(\\B)+?)", rx::None, u"IGNORETHIS@@@IGNORE", u"-", u"I-G-N-O-R-E-T-H-I-S--@I-G-N-O-R-E"},
  };
  expectAll(cases, std::size(cases));
}

// Each search here stays well inside the budget (the first match alone is found), but the
// searches of one replace together do not: the budget bounds the replace, not each match.
TEST(RegexReplace, StepBudgetCoversTheWholeReplace) {
  rx::CompileResult compiled = rx::compile(u"(?:(a+)+\\1b)?", rx::None);
  ASSERT_TRUE(compiled.ok);
  std::u16string input;
  for (int run = 0; run < 40; ++run) input += std::u16string(18, u'a') + u'-';
  EXPECT_EQ(rx::match(compiled.regex, input).status, rx::MatchStatus::Matched);
  auto replacement = rx::parseReplacement(compiled.regex, u"x").replacement;
  std::u16string output;
  EXPECT_EQ(rx::replaceAll(compiled.regex, *replacement, input, output), rx::ReplaceStatus::Timeout);
}

// A backreference keeps memoization out, so the budget is what stops this one.
TEST(RegexReplace, CatastrophicPatternTimesOut) {
  rx::CompileResult compiled = rx::compile(u"^(a+)+\\1$", rx::None);
  ASSERT_TRUE(compiled.ok);
  auto replacement = rx::parseReplacement(compiled.regex, u"x").replacement;
  std::u16string output;
  EXPECT_EQ(rx::replaceAll(compiled.regex, *replacement, u"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa!", output),
            rx::ReplaceStatus::Timeout);
}

}  // namespace

// A result is written into room that grows as it needs, a huge one too, and the replace after
// a huge one starts afresh.
TEST(RegexReplace, LongResultsAreWholeAndTheNextStartsAfresh) {
  rx::CompileResult compiled = rx::compile(u"b", rx::None);
  ASSERT_TRUE(compiled.ok);
  auto whole = rx::parseReplacement(compiled.regex, u"$_").replacement;
  for (std::size_t pairs : {1, 30, 300}) {
    std::u16string input;
    for (std::size_t i = 0; i < pairs; ++i) input += u"ab";
    std::u16string expected;
    for (char16_t c : input) expected += c == u'b' ? input : std::u16string(1, c);
    std::u16string output = u"left over";
    ASSERT_EQ(rx::replaceAll(compiled.regex, *whole, input, output), rx::ReplaceStatus::Done);
    EXPECT_EQ(output, expected) << pairs << " pairs";
    ASSERT_EQ(rx::replaceAll(compiled.regex, *whole, u"cbc", output), rx::ReplaceStatus::Done);
    EXPECT_EQ(narrow(output), "ccbcc");
  }
}

// The cap is met in each part a result is built from: text before a match, a literal, a group,
// $` / $' / $_, the text after the last match, and an input no match changes. A result of exactly
// the cap is whole.
TEST(RegexReplace, AResultLongerThanTheCapStopsAtTheCap) {
  const struct {
    const char16_t* pattern;
    const char16_t* input;
    const char16_t* replacement;
    std::size_t maxLength;
    rx::ReplaceStatus status;
    const char16_t* output;
  } cases[] = {
      {u"x", u"abcx", u"-", 4, rx::ReplaceStatus::Done, u"abc-"},
      {u"x", u"abcx", u"--", 4, rx::ReplaceStatus::TooLong, u"abc-"},
      {u"x", u"abcdefx", u"-", 4, rx::ReplaceStatus::TooLong, u"abcd"},
      {u"(b+)", u"abbbbb", u"$1$1", 4, rx::ReplaceStatus::TooLong, u"abbb"},
      {u"(b+)", u"abbbbb", u"<$1>", 4, rx::ReplaceStatus::TooLong, u"a<bb"},
      {u"(b+)", u"abbbbb", u"<$1>", 8, rx::ReplaceStatus::Done, u"a<bbbbb>"},
      {u"b", u"abc", u"$`$'$_", 4, rx::ReplaceStatus::TooLong, u"aaca"},
      {u"a", u"abcdef", u"", 4, rx::ReplaceStatus::TooLong, u"bcde"},
      {u"x", u"abcdef", u"-", 4, rx::ReplaceStatus::TooLong, u"abcd"},
      {u"x", u"abcd", u"-", 4, rx::ReplaceStatus::Done, u"abcd"},
      {u"", u"ab", u"0123456789", 15, rx::ReplaceStatus::TooLong, u"0123456789a0123"},
  };
  for (const auto& c : cases) {
    rx::CompileResult compiled = rx::compile(c.pattern, rx::None);
    ASSERT_TRUE(compiled.ok);
    auto replacement = rx::parseReplacement(compiled.regex, c.replacement).replacement;
    std::u16string output;
    EXPECT_EQ(rx::replaceAll(compiled.regex, *replacement, c.input, output, c.maxLength), c.status)
        << narrow(c.pattern) << " on " << narrow(c.input);
    EXPECT_EQ(narrow(output), narrow(c.output)) << narrow(c.pattern);
  }
}
