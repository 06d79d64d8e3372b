// The lexical layer of the pattern language, shared by the capture prescan and the parser:
// a cursor over the pattern with the options in force, and the scanners for escapes, numbers,
// names, option letters, x-mode blanks and character classes. A scanner that meets an error
// throws ParseFailure with .NET's kind and offset; compile turns it into a ParseError value.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "char_class.h"
#include "regex_tree.h"
#include "tolbrisk/regex/dotnet_regex.h"

namespace tolbrisk::regex {

struct ParseFailure {
  ParseErrorKind kind;
  int offset;
};

struct PatternScanner {
  std::u16string_view pattern;
  int pos = 0;
  unsigned options = 0;
  std::vector<unsigned>* optionsStack = nullptr;  // scratch that outlives the scanner
  const CaptureTable* captures = nullptr;         // known after the prescan
};

[[noreturn]] void failAt(const PatternScanner& s, ParseErrorKind kind);

inline bool atEnd(const PatternScanner& s) {
  return s.pos >= static_cast<int>(s.pattern.size());
}
inline int patternLength(const PatternScanner& s) {
  return static_cast<int>(s.pattern.size());
}
inline char16_t at(const PatternScanner& s, int i) {
  return s.pattern[static_cast<std::size_t>(i)];
}
inline bool useOption(const PatternScanner& s, unsigned option) {
  return (s.options & option) != 0;
}

// The units that end a run of literal text (with x-mode, white space and # too).
bool isSpecial(char16_t c);
bool isStopperX(char16_t c);
bool isQuantifierChar(char16_t c);

void pushOptions(PatternScanner& s);
void popOptions(PatternScanner& s);
void popKeepOptions(PatternScanner& s);

bool isCaptureSlot(const PatternScanner& s, int number);
bool isCaptureName(const PatternScanner& s, std::u16string_view name);
int captureNumberOfName(const PatternScanner& s, std::u16string_view name);

void scanBlank(PatternScanner& s);    // (?#...) comments, and with x white space and # lines
void scanOptions(PatternScanner& s);  // the letters of (?imnsx-imnsx
int scanDecimal(PatternScanner& s);   // QuantifierOrCaptureGroupOutOfRange past int's range
std::u16string scanCapname(PatternScanner& s);
bool isTrueQuantifier(const PatternScanner& s);

// What a backslash outside a class stands for.
struct BackslashToken {
  enum Kind { Nothing, Anchor, Class, Backreference, Char } kind = Nothing;
  NodeKind anchor = NodeKind::Empty;
  char16_t ch = 0;
  int group = 0;
  ClassBuilder cls;
  const CharSet* standard = nullptr;  // \d \w \s, used as they are instead of cls
};

// After the backslash, for the parse: what the escape stands for, its group checked.
BackslashToken scanBackslash(PatternScanner& s);
// After the backslash, for the prescan: past the escape, with only the errors of its form.
void skipBackslash(PatternScanner& s);

// After the [, for the parse: the class; with caseInsensitive its ranges get their case
// equivalents.
ClassBuilder scanCharClass(PatternScanner& s, bool caseInsensitive);
// After the [, for the prescan: past the class as .NET's prescan reads it.
void skipCharClass(PatternScanner& s);

}  // namespace tolbrisk::regex
