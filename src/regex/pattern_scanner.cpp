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

// Escapes outside a class. The prescan moves past an escape and finds only the errors of its
// form; what a shorthand, a property or a reference stands for is the parse's to look into.
namespace {

bool isAnchorEscape(char16_t c) {
  return c == u'b' || c == u'B' || c == u'A' || c == u'G' || c == u'Z' || c == u'z';
}

NodeKind anchorOfEscape(char16_t c) {
  switch (c) {
    case u'b':
      return NodeKind::Boundary;
    case u'B':
      return NodeKind::NonBoundary;
    case u'A':
      return NodeKind::Beginning;
    case u'G':
      return NodeKind::Start;
    case u'Z':
      return NodeKind::EndZ;
    default:
      return NodeKind::End;
  }
}

bool isShorthandEscape(char16_t c) {
  return c == u'w' || c == u'W' || c == u's' || c == u'S' || c == u'd' || c == u'D';
}

// \d \D \s \S \w \W, added to a class being built.
void addShorthand(ClassBuilder& cls, char16_t letter) {
  if (letter == u'd' || letter == u'D')
    addDigitClass(cls, letter == u'D');
  else if (letter == u's' || letter == u'S')
    addSpaceClass(cls, letter == u'S');
  else
    addWordClass(cls, letter == u'W');
}

// The forms of a reference after the backslash: \k<name> and \k'name', \<name> and \'name'
// (either with a number for the name), and \1 and up. An angled form that does not close
// leaves the cursor where it was, as the escape it then is; a bare number is left read.
struct ReferenceForm {
  enum Kind { None, AngledNumber, Number, Name } kind = None;
  int number = 0;
  std::u16string name;
};

char16_t closerOf(char16_t open) {
  return open == u'\'' ? u'\'' : u'>';
}

// After \k: the opening < or ', without which \k is malformed.
char16_t scanNamedReferenceOpen(PatternScanner& s) {
  char16_t close = 0;
  if (s.pos + 1 < patternLength(s)) {
    ++s.pos;
    const char16_t c = at(s, s.pos++);
    if (c == u'<' || c == u'\'') close = closerOf(c);
  }
  if (close == 0 || atEnd(s)) failAt(s, ParseErrorKind::MalformedNamedReference);
  return close;
}

// The name or number of an angled form, up to its closer.
void scanAngledReference(PatternScanner& s, char16_t close, ReferenceForm& form) {
  const char16_t c = at(s, s.pos);
  if (isDigit(c)) {
    form.number = scanDecimal(s);
    if (!atEnd(s) && at(s, s.pos++) == close) form.kind = ReferenceForm::AngledNumber;
  } else if (isBoundaryWordChar(c)) {
    form.name = scanCapname(s);
    if (!atEnd(s) && at(s, s.pos++) == close) form.kind = ReferenceForm::Name;
  }
}

ReferenceForm scanReferenceForm(PatternScanner& s) {
  ReferenceForm form;
  const int backpos = s.pos;
  const char16_t c = at(s, s.pos);
  char16_t close = 0;
  if (c == u'k') {
    close = scanNamedReferenceOpen(s);
  } else if ((c == u'<' || c == u'\'') && s.pos + 1 < patternLength(s)) {
    close = closerOf(c);
    ++s.pos;
  } else if (c >= u'1' && c <= u'9') {
    form.kind = ReferenceForm::Number;
    form.number = scanDecimal(s);
    return form;
  }
  if (close != 0) scanAngledReference(s, close, form);
  if (form.kind == ReferenceForm::None) s.pos = backpos;
  return form;
}

BackslashToken referenceToken(int group) {
  BackslashToken token;
  token.kind = BackslashToken::Backreference;
  token.group = group;
  return token;
}

BackslashToken charToken(PatternScanner& s) {
  BackslashToken token;
  token.kind = BackslashToken::Char;
  token.ch = scanCharEscape(s);
  return token;
}

// \d \w \s are used as they are; their negations are built.
BackslashToken shorthandToken(char16_t letter) {
  BackslashToken token;
  token.kind = BackslashToken::Class;
  if (letter == u'w' || letter == u's' || letter == u'd')
    token.standard = &standardClass(letter);
  else
    addShorthand(token.cls, letter);
  return token;
}

// After \p or \P.
BackslashToken propertyToken(PatternScanner& s, bool negate) {
  BackslashToken token;
  token.kind = BackslashToken::Class;
  const bool caseInsensitive = useOption(s, IgnoreCase);
  addProperty(s, token.cls, parseProperty(s), negate, caseInsensitive);
  if (caseInsensitive) addCaseEquivalences(token.cls);
  return token;
}

// A reference whose group must exist; a bare \10 and up without its group is an octal escape.
BackslashToken resolveReference(PatternScanner& s, const ReferenceForm& form, int backpos) {
  switch (form.kind) {
    case ReferenceForm::AngledNumber:
      if (!isCaptureSlot(s, form.number)) failAt(s, ParseErrorKind::UndefinedNumberedReference);
      return referenceToken(form.number);
    case ReferenceForm::Name:
      if (!isCaptureName(s, form.name)) failAt(s, ParseErrorKind::UndefinedNamedReference);
      return referenceToken(captureNumberOfName(s, form.name));
    case ReferenceForm::Number:
      if (isCaptureSlot(s, form.number)) return referenceToken(form.number);
      if (form.number <= 9) failAt(s, ParseErrorKind::UndefinedNumberedReference);
      s.pos = backpos;
      return charToken(s);
    case ReferenceForm::None:
      break;
  }
  return charToken(s);
}

}  // namespace

void skipBackslash(PatternScanner& s) {
  const char16_t c = at(s, s.pos);
  if (isAnchorEscape(c) || isShorthandEscape(c) || c == u'p' || c == u'P') {
    ++s.pos;
    return;
  }
  if (scanReferenceForm(s).kind == ReferenceForm::None) scanCharEscape(s);
}

BackslashToken scanBackslash(PatternScanner& s) {
  const char16_t c = at(s, s.pos);
  if (isAnchorEscape(c)) {
    ++s.pos;
    BackslashToken token;
    token.kind = BackslashToken::Anchor;
    token.anchor = anchorOfEscape(c);
    return token;
  }
  if (isShorthandEscape(c)) {
    ++s.pos;
    return shorthandToken(c);
  }
  if (c == u'p' || c == u'P') {
    ++s.pos;
    return propertyToken(s, c == u'P');
  }
  const int backpos = s.pos;
  const ReferenceForm form = scanReferenceForm(s);
  return resolveReference(s, form, backpos);
}

// Classes. A subtraction [a-z-[aeiou]] is a class inside the class; each nesting level is a
// frame here instead of a call, so deep nesting cannot exhaust the call stack. The prescan
// reads a class as .NET's prescan does: the same members and escapes, but it builds nothing,
// never takes a-[ for the start of a subtraction, and finds none of the errors of content
// (reversed ranges, shorthands in ranges, unknown properties, a subtraction not last).
namespace {

struct ClassFrame {
  ClassBuilder cls;
  char16_t chPrev = 0;  // the start of the range being read
  bool inRange = false;
  bool firstChar = true;  // a ] here is a member, not the end
};

struct ClassScan {
  PatternScanner& s;
  bool caseInsensitive;
  bool prescan;
  std::vector<ClassFrame> frames{};
};

enum class ClassStep { Next, Close, Descend };

void openClassFrame(ClassScan& k) {
  k.frames.emplace_back();
  // Room for a typical class and its case equivalents, grown once instead of step by step.
  if (!k.prescan) k.frames.back().cls.ranges.reserve(32);
  if (!atEnd(k.s) && at(k.s, k.s.pos) == u'^') {
    ++k.s.pos;
    k.frames.back().cls.negated = true;
  }
}

// \- is a member, or the end of the range being read.
void addEscapedDash(ClassScan& k, ClassFrame& f) {
  if (k.prescan) return;
  if (!f.inRange) {
    addRange(f.cls, u'-', u'-');
    return;
  }
  if (f.chPrev > u'-') failAt(k.s, ParseErrorKind::ReversedCharacterRange);
  addRange(f.cls, f.chPrev, u'-');
  f.inRange = false;
}

// After a backslash in a class: whether the escape was a whole member (a shorthand, a
// property, \-). Otherwise the cursor stays on the escape, which stands for one unit.
bool scanClassEscape(ClassScan& k, ClassFrame& f) {
  PatternScanner& s = k.s;
  const char16_t c = at(s, s.pos++);
  if (isShorthandEscape(c)) {
    if (k.prescan) return true;
    if (f.inRange) failAt(s, ParseErrorKind::ShorthandClassInCharacterRange);
    addShorthand(f.cls, c);
    return true;
  }
  if (c == u'p' || c == u'P') {
    if (k.prescan) {
      parseProperty(s);
      return true;
    }
    if (f.inRange) failAt(s, ParseErrorKind::ShorthandClassInCharacterRange);
    addProperty(s, f.cls, parseProperty(s), c == u'P', k.caseInsensitive);
    return true;
  }
  if (c == u'-') {
    addEscapedDash(k, f);
    return true;
  }
  --s.pos;
  return false;
}

// Only [::] is skipped, leaving the [ as a member: modern .NET no longer skips a name between
// the colons, so [[:x:]] is the class of [, : and x followed by a ].
void skipEmptyPosixName(PatternScanner& s, const ClassFrame& f) {
  if (!atEnd(s) && at(s, s.pos) == u':' && !f.inRange && s.pos + 2 < patternLength(s) &&
      at(s, s.pos + 1) == u':' && at(s, s.pos + 2) == u']')
    s.pos += 3;
}

// The unit c ends the range being read; a-[ is not a range but a subtraction after a.
ClassStep endRange(ClassScan& k, ClassFrame& f, char16_t c, bool translated) {
  f.inRange = false;
  if (k.prescan) return ClassStep::Next;
  if (c == u'[' && !translated && !f.firstChar) {
    addRange(f.cls, f.chPrev, f.chPrev);
    return ClassStep::Descend;
  }
  if (f.chPrev > c) failAt(k.s, ParseErrorKind::ReversedCharacterRange);
  addRange(f.cls, f.chPrev, c);
  return ClassStep::Next;
}

// The unit c (translated when it came from an escape): a range's end, a range's start, the -
// before a subtraction, or a member.
ClassStep addClassUnit(ClassScan& k, ClassFrame& f, char16_t c, bool translated) {
  PatternScanner& s = k.s;
  if (f.inRange) return endRange(k, f, c, translated);
  if (s.pos + 1 < patternLength(s) && at(s, s.pos) == u'-' && at(s, s.pos + 1) != u']') {
    f.chPrev = c;
    f.inRange = true;
    ++s.pos;
    return ClassStep::Next;
  }
  if (!atEnd(s) && c == u'-' && !translated && at(s, s.pos) == u'[' && !f.firstChar) {
    ++s.pos;
    return ClassStep::Descend;
  }
  if (!k.prescan) addRange(f.cls, c, c);
  return ClassStep::Next;
}

ClassStep scanClassMember(ClassScan& k) {
  PatternScanner& s = k.s;
  ClassFrame& f = k.frames.back();
  char16_t c = at(s, s.pos++);
  bool translated = false;
  if (c == u']') {
    if (!f.firstChar) return ClassStep::Close;
  } else if (c == u'\\' && !atEnd(s)) {
    if (scanClassEscape(k, f)) return ClassStep::Next;
    c = scanCharEscape(s);
    translated = true;
  } else if (c == u'[') {
    skipEmptyPosixName(s, f);
  }
  return addClassUnit(k, f, c, translated);
}

// After the ] of a frame: whether it was the outermost. An inner frame is its parent's
// subtraction, which must end the parent.
bool closeClassFrame(ClassScan& k) {
  ClassFrame& f = k.frames.back();
  if (!k.prescan && k.caseInsensitive) addCaseEquivalences(f.cls);
  if (k.frames.size() == 1) return true;
  ClassBuilder child = std::move(f.cls);
  k.frames.pop_back();
  if (k.prescan) return false;
  addSubtraction(k.frames.back().cls, std::move(child));
  if (!atEnd(k.s) && at(k.s, k.s.pos) != u']') failAt(k.s, ParseErrorKind::ExclusionGroupNotLast);
  return false;
}

ClassBuilder readClass(PatternScanner& s, bool caseInsensitive, bool prescan) {
  ClassScan k{s, caseInsensitive, prescan};
  openClassFrame(k);
  for (;;) {
    ClassStep step = ClassStep::Next;
    while (!atEnd(s) && (step = scanClassMember(k)) == ClassStep::Next) k.frames.back().firstChar = false;
    if (step == ClassStep::Descend) {
      k.frames.back().firstChar = false;
      openClassFrame(k);
      continue;
    }
    if (step != ClassStep::Close) failAt(s, ParseErrorKind::UnterminatedBracket);
    if (closeClassFrame(k)) return std::move(k.frames.back().cls);
  }
}

}  // namespace

ClassBuilder scanCharClass(PatternScanner& s, bool caseInsensitive) {
  return readClass(s, caseInsensitive, false);
}

void skipCharClass(PatternScanner& s) {
  readClass(s, false, true);
}

}  // namespace tolbrisk::regex
