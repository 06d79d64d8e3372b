// The lexical layer of the pattern language; see pattern_scanner.h. Offsets in errors are the
// cursor position at the moment the problem is seen, which is what .NET reports.
#include "pattern_scanner.h"

namespace tolbrisk::regex {
namespace {

// Classes of the ASCII units that matter to the scanner.
enum : unsigned char { kPlain = 0, kSpace = 2, kHash = 3, kStop = 4, kQuant = 5 };

constexpr unsigned char categoryOf(char16_t c) {
  switch (c) {
    case u'\t':
    case u'\n':
    case u'\f':
    case u'\r':
    case u' ':
      return kSpace;
    case u'#':
      return kHash;
    case u'$':
    case u'(':
    case u')':
    case u'.':
    case u'[':
    case u'\\':
    case u'^':
    case u'|':
      return kStop;
    case u'*':
    case u'+':
    case u'?':
    case u'{':
      return kQuant;
    default:
      return kPlain;
  }
}

int hexDigit(char16_t c) {
  if (isDigit(c)) return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

unsigned optionFromLetter(char16_t c) {
  if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
  switch (c) {
    case u'i':
      return IgnoreCase;
    case u'm':
      return Multiline;
    case u'n':
      return ExplicitCapture;
    case u's':
      return Singleline;
    case u'x':
      return IgnorePatternWhitespace;
    default:
      return 0;
  }
}

void skipComment(PatternScanner& s) {
  while (!atEnd(s) && at(s, s.pos) != u')') ++s.pos;
  if (atEnd(s)) failAt(s, ParseErrorKind::UnterminatedComment);
  ++s.pos;
}

bool atCommentGroup(const PatternScanner& s) {
  return s.pos + 2 < patternLength(s) && at(s, s.pos) == u'(' && at(s, s.pos + 1) == u'?' &&
         at(s, s.pos + 2) == u'#';
}

char16_t scanOctal(PatternScanner& s) {
  int count = std::min(3, patternLength(s) - s.pos);
  int value = 0;
  for (; count > 0 && at(s, s.pos) >= u'0' && at(s, s.pos) <= u'7'; --count) {
    value = value * 8 + (at(s, s.pos) - u'0');
    ++s.pos;
  }
  // Octal escapes stop at \377; a larger value keeps its low eight bits.
  return static_cast<char16_t>(value & 0xFF);
}

char16_t scanHex(PatternScanner& s, int count) {
  int value = 0;
  if (patternLength(s) - s.pos >= count) {
    for (; count > 0; --count) {
      int d = hexDigit(at(s, s.pos++));
      if (d < 0) break;
      value = value * 16 + d;
    }
  }
  if (count > 0) failAt(s, ParseErrorKind::InsufficientOrInvalidHexDigits);
  return static_cast<char16_t>(value);
}

char16_t scanControl(PatternScanner& s) {
  if (atEnd(s)) failAt(s, ParseErrorKind::MissingControlCharacter);
  char16_t c = at(s, s.pos++);
  if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - (u'a' - u'A'));
  c = static_cast<char16_t>(c - u'@');
  if (c < u' ') return c;
  failAt(s, ParseErrorKind::UnrecognizedControlCharacter);
}

bool isSpaceX(char16_t c) {
  return c <= u' ' && categoryOf(c) == kSpace;
}

// After the backslash.
char16_t scanCharEscape(PatternScanner& s) {
  char16_t c = at(s, s.pos++);
  if (c >= u'0' && c <= u'7') {
    --s.pos;
    return scanOctal(s);
  }
  switch (c) {
    case u'x':
      return scanHex(s, 2);
    case u'u':
      return scanHex(s, 4);
    case u'a':
      return u'\a';
    case u'b':
      return u'\b';
    case u'e':
      return u'\x1B';
    case u'f':
      return u'\f';
    case u'n':
      return u'\n';
    case u'r':
      return u'\r';
    case u't':
      return u'\t';
    case u'v':
      return u'\v';
    case u'c':
      return scanControl(s);
    default:
      if (isBoundaryWordChar(c)) failAt(s, ParseErrorKind::UnrecognizedEscape);
      return c;
  }
}

// After \p or \P: the {name}.
std::u16string parseProperty(PatternScanner& s) {
  if (s.pos + 2 >= patternLength(s)) failAt(s, ParseErrorKind::InvalidUnicodePropertyEscape);
  if (at(s, s.pos++) != u'{') failAt(s, ParseErrorKind::MalformedUnicodePropertyEscape);
  int start = s.pos;
  while (!atEnd(s) && (isBoundaryWordChar(at(s, s.pos)) || at(s, s.pos) == u'-')) ++s.pos;
  std::u16string name(
      s.pattern.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(s.pos - start)));
  if (atEnd(s) || at(s, s.pos++) != u'}') failAt(s, ParseErrorKind::InvalidUnicodePropertyEscape);
  return name;
}

void addProperty(PatternScanner& s, ClassBuilder& cls, const std::u16string& name, bool negate,
                 bool caseInsensitive) {
  if (!addUnicodeProperty(cls, name, negate, caseInsensitive))
    failAt(s, ParseErrorKind::UnrecognizedUnicodeProperty);
}

}  // namespace

void failAt(const PatternScanner& s, ParseErrorKind kind) {
  throw ParseFailure{kind, s.pos};
}

bool isSpecial(char16_t c) {
  return c <= u'|' && categoryOf(c) >= kStop;
}
bool isStopperX(char16_t c) {
  return c <= u'|' && categoryOf(c) >= kSpace;
}
bool isQuantifierChar(char16_t c) {
  return c <= u'{' && categoryOf(c) == kQuant;
}

void pushOptions(PatternScanner& s) {
  s.optionsStack->push_back(s.options);
}
void popOptions(PatternScanner& s) {
  s.options = s.optionsStack->back();
  s.optionsStack->pop_back();
}
void popKeepOptions(PatternScanner& s) {
  s.optionsStack->pop_back();
}

bool isCaptureSlot(const PatternScanner& s, int number) {
  return slotOfNumber(*s.captures, number) >= 0;
}
bool isCaptureName(const PatternScanner& s, std::u16string_view name) {
  return numberOfName(*s.captures, name) >= 0;
}
int captureNumberOfName(const PatternScanner& s, std::u16string_view name) {
  return numberOfName(*s.captures, name);
}

void scanBlank(PatternScanner& s) {
  while (true) {
    if (useOption(s, IgnorePatternWhitespace)) {
      while (!atEnd(s) && isSpaceX(at(s, s.pos))) ++s.pos;
      if (atEnd(s)) return;
      if (at(s, s.pos) == u'#') {
        while (!atEnd(s) && at(s, s.pos) != u'\n') ++s.pos;
        continue;
      }
    }
    if (!atCommentGroup(s)) return;
    skipComment(s);
  }
}

void scanOptions(PatternScanner& s) {
  for (bool off = false; !atEnd(s); ++s.pos) {
    char16_t c = at(s, s.pos);
    if (c == u'-') {
      off = true;
    } else if (c == u'+') {
      off = false;
    } else {
      unsigned option = optionFromLetter(c);
      if (option == 0) return;
      if (off)
        s.options &= ~option;
      else
        s.options |= option;
    }
  }
}

int scanDecimal(PatternScanner& s) {
  int value = 0;
  while (!atEnd(s) && isDigit(at(s, s.pos))) {
    int d = at(s, s.pos) - u'0';
    ++s.pos;
    if (value > kInfinite / 10 || (value == kInfinite / 10 && d > kInfinite % 10))
      failAt(s, ParseErrorKind::QuantifierOrCaptureGroupOutOfRange);
    value = value * 10 + d;
  }
  return value;
}

std::u16string scanCapname(PatternScanner& s) {
  int start = s.pos;
  while (!atEnd(s) && isBoundaryWordChar(at(s, s.pos))) ++s.pos;
  return std::u16string(
      s.pattern.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(s.pos - start)));
}

bool isTrueQuantifier(const PatternScanner& s) {
  int start = s.pos;
  char16_t c = at(s, start);
  if (c != u'{') return isQuantifierChar(c);
  int p = start;
  int left = patternLength(s) - s.pos;
  while (--left > 0 && isDigit(c = at(s, ++p))) {
  }
  if (left == 0 || p - start == 1) return false;
  if (c == u'}') return true;
  if (c != u',') return false;
  while (--left > 0 && isDigit(c = at(s, ++p))) {
  }
  return left > 0 && c == u'}';
}

BackslashToken scanBackslash(PatternScanner& s, bool scanOnly) {
  BackslashToken token;
  char16_t c = at(s, s.pos);
  switch (c) {
    case u'b':
    case u'B':
    case u'A':
    case u'G':
    case u'Z':
    case u'z':
      ++s.pos;
      token.kind = BackslashToken::Anchor;
      token.anchor = c == u'b'   ? NodeKind::Boundary
                     : c == u'B' ? NodeKind::NonBoundary
                     : c == u'A' ? NodeKind::Beginning
                     : c == u'G' ? NodeKind::Start
                     : c == u'Z' ? NodeKind::EndZ
                                 : NodeKind::End;
      return token;
    case u'w':
    case u'W':
    case u's':
    case u'S':
    case u'd':
    case u'D':
      ++s.pos;
      if (scanOnly) return token;
      token.kind = BackslashToken::Class;
      if (c == u'w' || c == u's' || c == u'd')
        token.standard = &standardClass(c);
      else if (c == u'W')
        addWordClass(token.cls, true);
      else if (c == u'S')
        addSpaceClass(token.cls, true);
      else
        addDigitClass(token.cls, true);
      return token;
    case u'p':
    case u'P': {
      ++s.pos;
      if (scanOnly) return token;
      token.kind = BackslashToken::Class;
      bool caseInsensitive = useOption(s, IgnoreCase);
      addProperty(s, token.cls, parseProperty(s), c == u'P', caseInsensitive);
      if (caseInsensitive) addCaseEquivalences(token.cls);
      return token;
    }
    default:
      break;
  }

  // A backreference by name or number, or else a character escape.
  int backpos = s.pos;
  char16_t close = 0;
  bool angled = false;
  if (c == u'k') {
    if (s.pos + 1 < patternLength(s)) {
      ++s.pos;
      c = at(s, s.pos++);
      if (c == u'<' || c == u'\'') {
        angled = true;
        close = c == u'\'' ? u'\'' : u'>';
      }
    }
    if (!angled || atEnd(s)) failAt(s, ParseErrorKind::MalformedNamedReference);
    c = at(s, s.pos);
  } else if ((c == u'<' || c == u'\'') && s.pos + 1 < patternLength(s)) {
    angled = true;
    close = c == u'\'' ? u'\'' : u'>';
    c = at(s, ++s.pos);
  }

  if (angled && isDigit(c)) {
    int number = scanDecimal(s);
    if (!atEnd(s) && at(s, s.pos++) == close) {
      if (scanOnly) return token;
      if (!isCaptureSlot(s, number)) failAt(s, ParseErrorKind::UndefinedNumberedReference);
      token.kind = BackslashToken::Backreference;
      token.group = number;
      return token;
    }
  } else if (!angled && c >= u'1' && c <= u'9') {
    int number = scanDecimal(s);
    if (scanOnly) return token;
    if (isCaptureSlot(s, number)) {
      token.kind = BackslashToken::Backreference;
      token.group = number;
      return token;
    }
    // \10 and up are octal when there is no such group; \1 to \9 must name a group.
    if (number <= 9) failAt(s, ParseErrorKind::UndefinedNumberedReference);
  } else if (angled && isBoundaryWordChar(c)) {
    std::u16string name = scanCapname(s);
    if (!atEnd(s) && at(s, s.pos++) == close) {
      if (scanOnly) return token;
      if (!isCaptureName(s, name)) failAt(s, ParseErrorKind::UndefinedNamedReference);
      token.kind = BackslashToken::Backreference;
      token.group = captureNumberOfName(s, name);
      return token;
    }
  }

  s.pos = backpos;
  token.ch = scanCharEscape(s);
  if (!scanOnly) token.kind = BackslashToken::Char;
  return token;
}

ClassBuilder scanCharClass(PatternScanner& s, bool caseInsensitive, bool scanOnly) {
  // A subtraction [a-z-[aeiou]] is a class inside the class; each nesting level is a frame
  // here instead of a call, so deep nesting cannot exhaust the call stack.
  struct Frame {
    ClassBuilder cls;
    char16_t chPrev = 0;
    bool inRange = false;
    bool firstChar = true;
  };
  std::vector<Frame> frames;
  auto openFrame = [&] {
    frames.emplace_back();
    // Room for a typical class and its case equivalents, grown once instead of step by step.
    if (!scanOnly) frames.back().cls.ranges.reserve(32);
    if (!atEnd(s) && at(s, s.pos) == u'^') {
      ++s.pos;
      frames.back().cls.negated = true;
    }
  };
  openFrame();

  while (true) {
    Frame& f = frames.back();
    bool closed = false;
    bool descend = false;
    for (; !atEnd(s); f.firstChar = false) {
      bool translated = false;
      char16_t c = at(s, s.pos++);
      if (c == u']') {
        if (!f.firstChar) {
          closed = true;
          break;
        }
      } else if (c == u'\\' && !atEnd(s)) {
        c = at(s, s.pos++);
        switch (c) {
          case u'd':
          case u'D':
          case u's':
          case u'S':
          case u'w':
          case u'W':
            if (!scanOnly) {
              if (f.inRange) failAt(s, ParseErrorKind::ShorthandClassInCharacterRange);
              if (c == u'd' || c == u'D')
                addDigitClass(f.cls, c == u'D');
              else if (c == u's' || c == u'S')
                addSpaceClass(f.cls, c == u'S');
              else
                addWordClass(f.cls, c == u'W');
            }
            continue;
          case u'p':
          case u'P':
            if (!scanOnly) {
              if (f.inRange) failAt(s, ParseErrorKind::ShorthandClassInCharacterRange);
              addProperty(s, f.cls, parseProperty(s), c == u'P', caseInsensitive);
            } else {
              parseProperty(s);
            }
            continue;
          case u'-':
            if (!scanOnly) {
              if (f.inRange) {
                if (f.chPrev > c) failAt(s, ParseErrorKind::ReversedCharacterRange);
                addRange(f.cls, f.chPrev, c);
                f.inRange = false;
              } else {
                addRange(f.cls, c, c);
              }
            }
            continue;
          default:
            --s.pos;
            c = scanCharEscape(s);
            translated = true;
            break;
        }
      } else if (c == u'[') {
        // Only [::] is skipped, leaving the [ as a member: modern .NET no longer skips a name
        // between the colons, so [[:x:]] is the class of [, : and x followed by a ].
        if (!atEnd(s) && at(s, s.pos) == u':' && !f.inRange && s.pos + 2 < patternLength(s) &&
            at(s, s.pos + 1) == u':' && at(s, s.pos + 2) == u']')
          s.pos += 3;
      }

      if (f.inRange) {
        f.inRange = false;
        if (!scanOnly) {
          if (c == u'[' && !translated && !f.firstChar) {
            // a-[ is not a range but a subtraction after the member a.
            addRange(f.cls, f.chPrev, f.chPrev);
            descend = true;
            break;
          }
          if (f.chPrev > c) failAt(s, ParseErrorKind::ReversedCharacterRange);
          addRange(f.cls, f.chPrev, c);
        }
      } else if (s.pos + 1 < patternLength(s) && at(s, s.pos) == u'-' && at(s, s.pos + 1) != u']') {
        f.chPrev = c;
        f.inRange = true;
        ++s.pos;
      } else if (!atEnd(s) && c == u'-' && !translated && at(s, s.pos) == u'[' && !f.firstChar) {
        ++s.pos;
        descend = true;
        break;
      } else if (!scanOnly) {
        addRange(f.cls, c, c);
      }
    }

    if (descend) {
      f.firstChar = false;
      openFrame();
      continue;
    }
    if (!closed) failAt(s, ParseErrorKind::UnterminatedBracket);
    if (!scanOnly && caseInsensitive) addCaseEquivalences(f.cls);
    if (frames.size() == 1) return std::move(f.cls);

    ClassBuilder child = std::move(f.cls);
    frames.pop_back();
    if (!scanOnly) {
      addSubtraction(frames.back().cls, std::move(child));
      if (!atEnd(s) && at(s, s.pos) != u']') failAt(s, ParseErrorKind::ExclusionGroupNotLast);
    }
  }
}

}  // namespace tolbrisk::regex
