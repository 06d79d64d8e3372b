// The capture prescan; see capture_scan.h.
#include "capture_scan.h"

#include <algorithm>

#include "pattern_scanner.h"

namespace tolbrisk::regex {
namespace {

struct Found {
  std::vector<int>& numbers;            // ascending; the table's own
  std::vector<std::u16string> names{};  // in order of first appearance
};

void noteNumber(Found& found, int number) {
  auto at = std::lower_bound(found.numbers.begin(), found.numbers.end(), number);
  if (at == found.numbers.end() || *at != number) found.numbers.insert(at, number);
}

bool hasNumber(const Found& found, int number) {
  return std::binary_search(found.numbers.begin(), found.numbers.end(), number);
}

void noteName(Found& found, std::u16string name) {
  for (const auto& known : found.names)
    if (known == name) return;
  found.names.push_back(std::move(name));
}

struct Prescan {
  PatternScanner s;
  Found found;
  int autocap = 1;               // the number the next unnamed group takes
  bool ignoreNextParen = false;  // the next ( is the condition of (?(, which is not a group
};

// (?<name> (?'name' (?<5>: the name or number is noted; the rest reads on as text.
void noteGroupName(Prescan& p) {
  PatternScanner& s = p.s;
  ++s.pos;
  const char16_t first = at(s, s.pos);
  if (first == u'0' || !isBoundaryWordChar(first)) return;
  if (isDigit(first))
    noteNumber(p.found, scanDecimal(s));
  else
    noteName(p.found, scanCapname(s));
}

// After (?: a name, or option letters that may end the switch (?imnsx) or come before the
// condition of (?(. Whether that condition follows.
bool scanQuestionGroup(Prescan& p) {
  PatternScanner& s = p.s;
  if (s.pos + 1 < patternLength(s) && (at(s, s.pos) == u'<' || at(s, s.pos) == u'\'')) {
    noteGroupName(p);
    return false;
  }
  scanOptions(s);
  if (atEnd(s)) return false;
  if (at(s, s.pos) == u')') {
    ++s.pos;
    popKeepOptions(s);
    return false;
  }
  return at(s, s.pos) == u'(';
}

// After a (: a comment, a group of the (? forms, or a plain one that takes the next number.
void scanParen(Prescan& p) {
  PatternScanner& s = p.s;
  if (s.pos + 1 < patternLength(s) && at(s, s.pos + 1) == u'#' && at(s, s.pos) == u'?') {
    --s.pos;
    scanBlank(s);
  } else {
    pushOptions(s);
    if (!atEnd(s) && at(s, s.pos) == u'?') {
      ++s.pos;
      if (scanQuestionGroup(p)) {
        p.ignoreNextParen = true;
        return;
      }
    } else if (!useOption(s, ExplicitCapture) && !p.ignoreNextParen) {
      noteNumber(p.found, p.autocap++);
    }
  }
  p.ignoreNextParen = false;
}

void scanUnit(Prescan& p, char16_t c) {
  PatternScanner& s = p.s;
  switch (c) {
    case u'\\':
      if (!atEnd(s)) skipBackslash(s);
      break;
    case u'#':
      if (useOption(s, IgnorePatternWhitespace)) {
        --s.pos;
        scanBlank(s);
      }
      break;
    case u'[':
      skipCharClass(s);
      break;
    case u')':
      if (!s.optionsStack->empty()) popOptions(s);
      break;
    case u'(':
      scanParen(p);
      break;
    default:
      break;
  }
}

// Names take the lowest numbers not used by unnamed or numbered groups, in order of first
// appearance. Returns number -> name, ascending.
std::vector<std::pair<int, const std::u16string*>> numberNames(Found& found, int autocap) {
  std::vector<std::pair<int, const std::u16string*>> named;
  for (const std::u16string& name : found.names) {
    while (hasNumber(found, autocap)) ++autocap;
    named.emplace_back(autocap, &name);
    noteNumber(found, autocap);
    ++autocap;
  }
  return named;
}

// The table's names per slot, where any group has a name: an unnamed group's is its number.
void nameSlots(CaptureTable& table, const std::vector<std::pair<int, const std::u16string*>>& named) {
  table.names.reserve(table.numbers.size());
  std::size_t nextName = 0;
  for (std::size_t slot = 0; slot < table.numbers.size(); ++slot) {
    if (nextName < named.size() && named[nextName].first == table.numbers[slot])
      table.names.push_back(*named[nextName++].second);
    else
      table.names.push_back(numberText(table.numbers[slot]));
  }
}

}  // namespace

void scanCaptures(Tree& tree, std::u16string_view pattern, unsigned options) {
  CaptureTable& table = tree.captures;
  Prescan p{.s = {}, .found = {table.numbers}};
  p.s.pattern = pattern;
  p.s.options = options;
  p.s.optionsStack = &tree.optionsStack;
  p.s.optionsStack->clear();
  p.found.numbers.clear();
  noteNumber(p.found, 0);
  while (!atEnd(p.s)) {
    const char16_t c = at(p.s, p.s.pos++);
    scanUnit(p, c);
  }

  const auto named = numberNames(p.found, p.autocap);
  table.count = static_cast<int>(table.numbers.size());
  if (!named.empty()) nameSlots(table, named);
  // Numbered 0, 1, 2 ... as most patterns are: the slots say it all.
  if (table.numbers.back() == table.count - 1) table.numbers.clear();
}

}  // namespace tolbrisk::regex
