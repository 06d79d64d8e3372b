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

}  // namespace

void scanCaptures(Tree& tree, std::u16string_view pattern, unsigned options) {
  PatternScanner s;
  s.pattern = pattern;
  s.options = options;
  s.optionsStack = &tree.optionsStack;
  s.optionsStack->clear();
  CaptureTable& table = tree.captures;
  Found found{table.numbers};
  found.numbers.clear();
  noteNumber(found, 0);
  int autocap = 1;
  bool ignoreNextParen = false;

  while (!atEnd(s)) {
    char16_t c = at(s, s.pos++);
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
        if (s.pos + 1 < patternLength(s) && at(s, s.pos + 1) == u'#' && at(s, s.pos) == u'?') {
          --s.pos;
          scanBlank(s);
        } else {
          pushOptions(s);
          if (!atEnd(s) && at(s, s.pos) == u'?') {
            ++s.pos;
            if (s.pos + 1 < patternLength(s) && (at(s, s.pos) == u'<' || at(s, s.pos) == u'\'')) {
              ++s.pos;
              char16_t first = at(s, s.pos);
              if (first != u'0' && isBoundaryWordChar(first)) {
                if (first >= u'1' && first <= u'9')
                  noteNumber(found, scanDecimal(s));
                else
                  noteName(found, scanCapname(s));
              }
            } else {
              scanOptions(s);
              if (!atEnd(s)) {
                if (at(s, s.pos) == u')') {
                  ++s.pos;
                  popKeepOptions(s);
                } else if (at(s, s.pos) == u'(') {
                  // (?(cond)...: the condition's paren is not a group.
                  ignoreNextParen = true;
                  break;
                }
              }
            }
          } else if (!useOption(s, ExplicitCapture) && !ignoreNextParen) {
            noteNumber(found, autocap++);
          }
        }
        ignoreNextParen = false;
        break;
      default:
        break;
    }
  }

  // Names take the lowest numbers not used by unnamed or numbered groups.
  std::vector<std::pair<int, const std::u16string*>> named;  // number -> name, ascending
  for (const std::u16string& name : found.names) {
    while (hasNumber(found, autocap)) ++autocap;
    named.emplace_back(autocap, &name);
    noteNumber(found, autocap);
    ++autocap;
  }

  table.count = static_cast<int>(table.numbers.size());
  if (!named.empty()) {
    table.names.reserve(table.numbers.size());
    std::size_t nextName = 0;
    for (std::size_t slot = 0; slot < table.numbers.size(); ++slot) {
      if (nextName < named.size() && named[nextName].first == table.numbers[slot]) {
        table.names.push_back(*named[nextName++].second);
      } else {
        table.names.push_back(numberText(table.numbers[slot]));
      }
    }
  }
  // Numbered 0, 1, 2 ... as most patterns are: the slots say it all.
  if (table.numbers.back() == table.count - 1) table.numbers.clear();
}

}  // namespace tolbrisk::regex
