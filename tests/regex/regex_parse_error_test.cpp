// Patterns .NET rejects: the kind and offset it reports, and the message we show.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "tolbrisk/regex/dotnet_regex.h"

namespace rx = tolbrisk::regex;

namespace {

struct ErrorCase {
  const char16_t* pattern;
  unsigned options;
  const char* kind;
  int offset;
};

template <std::size_t N>
void expectErrors(const ErrorCase (&cases)[N]) {
  for (const ErrorCase& c : cases) {
    rx::CompileResult result = rx::compile(c.pattern, c.options);
    std::string pattern(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern));
    ASSERT_FALSE(result.ok) << pattern;
    EXPECT_STREQ(rx::parseErrorKindName(result.error.kind), c.kind) << pattern;
    EXPECT_EQ(result.error.offset, c.offset) << pattern;
  }
}

TEST(RegexParseError, KindAndOffsetAsDotNet) {
  const ErrorCase cases[] = {
      {u"IMG_(", rx::IgnoreCase, "InsufficientClosingParentheses", 5},
      {u")", 0, "InsufficientOpeningParentheses", 1},
      {u"a**", 0, "NestedQuantifiersNotParenthesized", 3},
      {u"a{2}*", 0, "NestedQuantifiersNotParenthesized", 5},
      {u"\\d++", 0, "NestedQuantifiersNotParenthesized", 4},
      {u"*", 0, "QuantifierAfterNothing", 1},
      {u"a{2,1}", 0, "ReversedQuantifierRange", 6},
      {u"[b-a]", 0, "ReversedCharacterRange", 4},
      {u"[a-\\-]", 0, "ReversedCharacterRange", 5},
      {u"[a-\\d]", 0, "ShorthandClassInCharacterRange", 5},
      {u"[a-z-[b]12]", 0, "ExclusionGroupNotLast", 8},
      {u"[abc", 0, "UnterminatedBracket", 4},
      {u"\\", 0, "UnescapedEndingBackslash", 1},
      {u"\\x4", 0, "InsufficientOrInvalidHexDigits", 2},
      {u"\\u004", 0, "InsufficientOrInvalidHexDigits", 2},
      {u"\\U", 0, "UnrecognizedEscape", 2},
      {u"\\_", 0, "UnrecognizedEscape", 2},
      {u"\\c", 0, "MissingControlCharacter", 2},
      {u"\\c<", 0, "UnrecognizedControlCharacter", 3},
      {u"\\2(a)", 0, "UndefinedNumberedReference", 2},
      {u"\\k<a>", 0, "UndefinedNamedReference", 5},
      {u"\\k", 0, "MalformedNamedReference", 1},
      {u"\\p{xxx}", 0, "UnrecognizedUnicodeProperty", 7},
      {u"\\p{Cc", 0, "InvalidUnicodePropertyEscape", 5},
      {u"\\pL", 0, "InvalidUnicodePropertyEscape", 2},
      {u"\\pcat", 0, "MalformedUnicodePropertyEscape", 3},
      {u"(?<0>a)", 0, "CaptureGroupOfZero", 4},
      {u"(?<a b>)", 0, "CaptureGroupNameInvalid", 4},
      {u"(?r:a)", 0, "InvalidGroupingConstruct", 3},
      {u"(?(1)a)", 0, "AlternationHasUndefinedReference", 5},
      {u"(?(0)a|b|c)", 0, "AlternationHasTooManyConditions", 11},
      {u"(?(?#x)a)", 0, "AlternationHasComment", 2},
      {u"(?#x", 0, "UnterminatedComment", 4},
      {u"a{2147483648}", 0, "QuantifierOrCaptureGroupOutOfRange", 12},
  };
  expectErrors(cases);
}

// .NET reads a pattern twice, and the first reading (the capture prescan) throws the errors it
// can see before the parse begins: an escape's or a class's form outranks a parse error
// before it. The prescan reads a range's end [ as a member, not as a subtraction, so the class
// of the third closes where the parse finds none; properties outside a class and references
// are the parse's to judge.
TEST(RegexParseError, ThePrescansErrorsComeFirstWhereverTheyStand) {
  const ErrorCase cases[] = {
      {u"*a\\q", 0, "UnrecognizedEscape", 4},
      {u"[z-a]\\x1", 0, "InsufficientOrInvalidHexDigits", 7},
      {u"*[a-[\\]]", 0, "QuantifierAfterNothing", 1},
      {u"(?<a-b>x)\\x1", 0, "InsufficientOrInvalidHexDigits", 11},
      {u"*\\p{xx}", 0, "QuantifierAfterNothing", 1},
  };
  expectErrors(cases);
}

// A group number of 2^31 or more refuses the replacement when it is parsed, before any match,
// at the digit that passed the limit.
TEST(RegexParseError, ReplacementGroupNumberPastInt32IsRefused) {
  const struct {
    const char16_t* replacement;
    int offset;
  } cases[] = {
      {u"$2147483648", 11}, {u"${2147483648}", 12}, {u"a$99999999999b", 12}, {u"$1${21474836470", 15}};
  rx::CompileResult compiled = rx::compile(u"(x)", rx::IgnoreCase);
  ASSERT_TRUE(compiled.ok);
  for (const auto& c : cases) {
    rx::ReplacementResult result = rx::parseReplacement(compiled.regex, c.replacement);
    std::string text(c.replacement, c.replacement + std::char_traits<char16_t>::length(c.replacement));
    ASSERT_FALSE(result.ok) << text;
    EXPECT_EQ(result.error.kind, rx::ParseErrorKind::QuantifierOrCaptureGroupOutOfRange) << text;
    EXPECT_EQ(result.error.offset, c.offset) << text;
  }
  EXPECT_EQ(rx::parseReplacement(compiled.regex, u"$2147483648").error.message,
            u"Invalid pattern '$2147483648' at offset 11: number larger than 2147483647");
}

TEST(RegexParseError, LiteralBracesAndOctalAreAccepted) {
  for (const char16_t* pattern :
       {u"x{,3}", u"{", u"a{1,2", u"a{", u"\\10", u"[a-]", u"(?#c)a", u"\\k'x'(?<x>a)"}) {
    EXPECT_TRUE(rx::compile(pattern, rx::None).ok);
  }
}

TEST(RegexParseError, MessageNamesProblemAndPlace) {
  rx::CompileResult result = rx::compile(u"IMG_(", rx::IgnoreCase);
  ASSERT_FALSE(result.ok);
  EXPECT_EQ(result.error.message, u"Invalid pattern 'IMG_(' at offset 5: not enough )'s");
}

}  // namespace
