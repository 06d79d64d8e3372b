// Parse errors as text; see parse_error_text.h.
#include "parse_error_text.h"

namespace tolbrisk::regex {
namespace {

struct KindText {
  const char* name;
  const char* problem;
};

KindText textOf(ParseErrorKind kind) {
  switch (kind) {
    case ParseErrorKind::Unknown:
      return {"Unknown", "unknown problem"};
    case ParseErrorKind::AlternationHasTooManyConditions:
      return {"AlternationHasTooManyConditions", "too many | in (?()|)"};
    case ParseErrorKind::AlternationHasMalformedCondition:
      return {"AlternationHasMalformedCondition", "malformed (?(...)) condition"};
    case ParseErrorKind::AlternationHasMalformedReference:
      return {"AlternationHasMalformedReference", "malformed group number in (?(...))"};
    case ParseErrorKind::AlternationHasNamedCapture:
      return {"AlternationHasNamedCapture", "the condition of (?(...)) cannot be a named group"};
    case ParseErrorKind::AlternationHasComment:
      return {"AlternationHasComment", "the condition of (?(...)) cannot be a comment"};
    case ParseErrorKind::AlternationHasUndefinedReference:
      return {"AlternationHasUndefinedReference", "(?(...)) refers to an undefined group"};
    case ParseErrorKind::ShorthandClassInCharacterRange:
      return {"ShorthandClassInCharacterRange", "a class such as \\d cannot end a character range"};
    case ParseErrorKind::ExclusionGroupNotLast:
      return {"ExclusionGroupNotLast", "a subtracted class must come last in its set"};
    case ParseErrorKind::InsufficientClosingParentheses:
      return {"InsufficientClosingParentheses", "not enough )'s"};
    case ParseErrorKind::InsufficientOpeningParentheses:
      return {"InsufficientOpeningParentheses", "too many )'s"};
    case ParseErrorKind::InsufficientOrInvalidHexDigits:
      return {"InsufficientOrInvalidHexDigits", "insufficient or invalid hexadecimal digits"};
    case ParseErrorKind::InvalidGroupingConstruct:
      return {"InvalidGroupingConstruct", "unrecognized grouping construct"};
    case ParseErrorKind::InvalidUnicodePropertyEscape:
      return {"InvalidUnicodePropertyEscape", "incomplete \\p{X} character escape"};
    case ParseErrorKind::MalformedNamedReference:
      return {"MalformedNamedReference", "malformed \\k<...> named back reference"};
    case ParseErrorKind::MalformedUnicodePropertyEscape:
      return {"MalformedUnicodePropertyEscape", "malformed \\p{X} character escape"};
    case ParseErrorKind::MissingControlCharacter:
      return {"MissingControlCharacter", "missing control character"};
    case ParseErrorKind::NestedQuantifiersNotParenthesized:
      return {"NestedQuantifiersNotParenthesized", "nested quantifier"};
    case ParseErrorKind::QuantifierAfterNothing:
      return {"QuantifierAfterNothing", "quantifier following nothing"};
    case ParseErrorKind::QuantifierOrCaptureGroupOutOfRange:
      return {"QuantifierOrCaptureGroupOutOfRange", "number larger than 2147483647"};
    case ParseErrorKind::ReversedCharacterRange:
      return {"ReversedCharacterRange", "range in reverse order"};
    case ParseErrorKind::ReversedQuantifierRange:
      return {"ReversedQuantifierRange", "illegal {x,y} with x > y"};
    case ParseErrorKind::UnescapedEndingBackslash:
      return {"UnescapedEndingBackslash", "illegal \\ at end of pattern"};
    case ParseErrorKind::UnrecognizedControlCharacter:
      return {"UnrecognizedControlCharacter", "unrecognized control character"};
    case ParseErrorKind::UnrecognizedEscape:
      return {"UnrecognizedEscape", "unrecognized escape sequence"};
    case ParseErrorKind::UnrecognizedUnicodeProperty:
      return {"UnrecognizedUnicodeProperty", "unknown property"};
    case ParseErrorKind::UndefinedNamedReference:
      return {"UndefinedNamedReference", "reference to an undefined group name"};
    case ParseErrorKind::UndefinedNumberedReference:
      return {"UndefinedNumberedReference", "reference to an undefined group number"};
    case ParseErrorKind::UnterminatedBracket:
      return {"UnterminatedBracket", "unterminated [] set"};
    case ParseErrorKind::UnterminatedComment:
      return {"UnterminatedComment", "unterminated (?#...) comment"};
    case ParseErrorKind::CaptureGroupNameInvalid:
      return {"CaptureGroupNameInvalid", "invalid group name"};
    case ParseErrorKind::CaptureGroupOfZero:
      return {"CaptureGroupOfZero", "a group cannot be numbered 0"};
  }
  return {"Unknown", "unknown problem"};
}

void appendAscii(std::u16string& out, const char* text) {
  for (; *text != '\0'; ++text) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*text)));
}

}  // namespace

const char* parseErrorKindName(ParseErrorKind kind) {
  return textOf(kind).name;
}

std::u16string describeParseError(std::u16string_view pattern, ParseErrorKind kind, int offset) {
  std::u16string out = u"Invalid pattern '";
  out.append(pattern);
  out.append(u"' at offset ");
  appendAscii(out, std::to_string(offset).c_str());
  out.append(u": ");
  appendAscii(out, textOf(kind).problem);
  return out;
}

}  // namespace tolbrisk::regex
