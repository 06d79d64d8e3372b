// The .NET regular-expression dialect: compile a pattern once, then match and replace many
// times. Text is UTF-16 code units throughout, as in .NET. This library knows nothing of the
// program around it and depends only on the standard library.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tolbrisk::regex {

// RegexOptions, with .NET's bit values. Inline (?imnsx-imnsx) switches them inside a pattern.
enum Options : unsigned {
  None = 0,
  IgnoreCase = 1,
  Multiline = 2,
  ExplicitCapture = 4,
  Singleline = 16,
  IgnorePatternWhitespace = 32,
};

// The kinds of .NET's RegexParseError that this engine reports, by the same names.
enum class ParseErrorKind {
  Unknown,
  AlternationHasTooManyConditions,
  AlternationHasMalformedCondition,
  AlternationHasMalformedReference,
  AlternationHasNamedCapture,
  AlternationHasComment,
  AlternationHasUndefinedReference,
  ShorthandClassInCharacterRange,
  ExclusionGroupNotLast,
  InsufficientClosingParentheses,
  InsufficientOpeningParentheses,
  InsufficientOrInvalidHexDigits,
  InvalidGroupingConstruct,
  InvalidUnicodePropertyEscape,
  MalformedNamedReference,
  MalformedUnicodePropertyEscape,
  MissingControlCharacter,
  NestedQuantifiersNotParenthesized,
  QuantifierAfterNothing,
  QuantifierOrCaptureGroupOutOfRange,
  ReversedCharacterRange,
  ReversedQuantifierRange,
  UnescapedEndingBackslash,
  UnrecognizedControlCharacter,
  UnrecognizedEscape,
  UnrecognizedUnicodeProperty,
  UndefinedNamedReference,
  UndefinedNumberedReference,
  UnterminatedBracket,
  UnterminatedComment,
  CaptureGroupNameInvalid,
  CaptureGroupOfZero,
};

// The name .NET gives the kind, e.g. "NestedQuantifiersNotParenthesized".
const char* parseErrorKindName(ParseErrorKind kind);

struct ParseError {
  ParseErrorKind kind = ParseErrorKind::Unknown;
  int offset = 0;          // in UTF-16 units, as .NET reports it
  std::u16string message;  // plain English naming the problem and where, ready to show
};

struct Program;  // the compiled pattern, opaque

// A compiled pattern, made by compile (a default-made Regex holds none and cannot be used).
// Cheap to copy; safe to share between threads once compiled.
struct Regex {
  std::shared_ptr<const Program> program;
};

struct CompileResult {
  bool ok = false;
  Regex regex;       // set when ok
  ParseError error;  // set when not ok
};

CompileResult compile(std::u16string_view pattern, unsigned options);

struct Capture {
  int index = 0;
  int length = 0;
};

struct Group {
  int number = 0;
  std::u16string name;            // a name, or the number as text for an unnamed group
  bool success = false;           // at least one capture
  int index = 0;                  // of the last capture
  int length = 0;                 // of the last capture
  std::vector<Capture> captures;  // every iteration, first to last
};

// EngineFault: the engine reached a result it cannot stand behind (a capture outside the
// text, a match that does not move forward). It never happens by design; a caller reports it
// as a failure of this pattern on this input and goes on.
enum class MatchStatus { Matched, NoMatch, Timeout, EngineFault };

struct Match {
  MatchStatus status = MatchStatus::NoMatch;
  std::vector<Group> groups;  // group 0 first, then in group-number order
  int textBeginning = 0;      // the searched range, for finding the next match
  int textEnd = 0;
};

// The first match at or after startat. A startat outside [0, input.size()] finds nothing.
Match match(const Regex& regex, std::u16string_view input, int startat = 0);

// The first match inside input[beginning, beginning + length), which the pattern sees as the
// whole text (anchors and lookarounds stop at its edges); indexes stay those of input. A range
// that is not inside input finds nothing.
Match match(const Regex& regex, std::u16string_view input, int beginning, int length);

// The match after previous, a match of the same regex in the same input (one unit on after
// an empty match), as .NET's NextMatch.
Match nextMatch(const Regex& regex, std::u16string_view input, const Match& previous);

// A replacement text ($1, ${name}, $$, $& ...) parsed once against the groups of one regex,
// for use with that regex and its matches; a group that another regex lacks expands to nothing.
// Like .NET, it refuses a group number of 2^31 or more (QuantifierOrCaptureGroupOutOfRange),
// whether or not anything will match.
struct Replacement;
struct ReplacementResult {
  bool ok = false;
  std::shared_ptr<const Replacement> replacement;  // set when ok
  ParseError error;                                // set when not ok
};
ReplacementResult parseReplacement(const Regex& regex, std::u16string_view text);

// TooLong: the result would pass the maxLength given, and the replace stopped there.
// EngineFault: as for a Match (see MatchStatus).
enum class ReplaceStatus { Done, Timeout, TooLong, EngineFault };

// Replaces every non-overlapping match from left to right, as Regex.Replace does. A result
// longer than maxLength units is never built: the replace stops as it passes that length, with
// output holding the first maxLength units, so a huge replacement costs no more memory than
// the cap. The replace may spend stepBudget steps, or kStepBudget (below) where that is less.
ReplaceStatus replaceAll(const Regex& regex, const Replacement& replacement, std::u16string_view input,
                         std::u16string& output, std::size_t maxLength = SIZE_MAX,
                         std::uint64_t stepBudget = UINT64_MAX);

// Replaces at most count matches (all when count is negative), searching from startat; the
// text before startat is kept as it is. A startat outside [0, input.size()] replaces nothing.
// maxLength and stepBudget as for replaceAll.
ReplaceStatus replace(const Regex& regex, const Replacement& replacement, std::u16string_view input,
                      int count, int startat, std::u16string& output, std::size_t maxLength = SIZE_MAX,
                      std::uint64_t stepBudget = UINT64_MAX);

// The replacement expanded for match, a match of input, as .NET's Match.Result.
std::u16string result(const Replacement& replacement, std::u16string_view input, const Match& match);

// The pattern's groups: their numbers ascending (group 0 first) and the name of each (an
// unnamed group's name is its number as text), as GetGroupNumbers and GetGroupNames.
std::vector<int> groupNumbers(const Regex& regex);
std::vector<std::u16string> groupNames(const Regex& regex);
int groupNumberFromName(const Regex& regex, std::u16string_view name);  // -1 when unknown
std::u16string groupNameFromNumber(const Regex& regex, int number);     // empty when unknown

// How much work one match or nextMatch call, or one whole replace, may do before it gives up
// with a timeout. A step is one opcode of the compiled pattern run forward or backtracked
// into; a single-unit loop such as [0-9]+ is one step however many units it takes. Far above
// what any real rename pattern needs (tens to hundreds of steps per name); it stops
// catastrophic patterns such as ^(a+)+$ within a fraction of a second, and a replace whose
// many matches each cost much within the same bound.
inline constexpr std::uint64_t kStepBudget = 10'000'000;

// A flag that, once true, makes every match and replace give up with Timeout at its next look at
// it (every few thousand steps, some microseconds apart) instead of running on to its budget: a
// program told to stop need not wait for a long match to end. It may be set from anywhere, a
// signal handler or another thread. The flag must outlive every match; nullptr watches none.
void watchStopFlag(const std::atomic<bool>* flag);

}  // namespace tolbrisk::regex
