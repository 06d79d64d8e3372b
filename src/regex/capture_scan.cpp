// The capture prescan; see capture_scan.h.
#include "capture_scan.h"

#include <algorithm>
#include <string>

#include "pattern_scanner.h"

namespace tolbrisk::regex {
namespace {

std::u16string numberText(int number) {
  std::string digits = std::to_string(number);
  return std::u16string(digits.begin(), digits.end());
}

struct Found {
  std::vector<std::pair<int, int>> numbers;  // number -> position of first appearance, ascending
  std::vector<std::pair<std::u16string, int>> names;  // in order of first appearance, with position
};

void noteNumber(Found& found, int number, int position) {
  auto at = std::lower_bound(found.numbers.begin(), found.numbers.end(), number,
                             [](const std::pair<int, int>& entry, int n) { return entry.first < n; });
  if (at == found.numbers.end() || at->first != number) found.numbers.insert(at, {number, position});
}

bool hasNumber(const Found& found, int number) {
  return std::binary_search(found.numbers.begin(), found.numbers.end(), std::pair<int, int>{number, 0},
                            [](const std::pair<int, int>& a, const std::pair<int, int>& b) { return a.first < b.first; });
}

void noteName(Found& found, std::u16string name, int position) {
  for (const auto& known : found.names)
    if (known.first == name) return;
  found.names.emplace_back(std::move(name), position);
}

}  // namespace

CaptureTable scanCaptures(std::u16string_view pattern, unsigned options) {
  PatternScanner s;
  s.pattern = pattern;
  s.options = options;
  Found found;
  noteNumber(found, 0, 0);
  int autocap = 1;
  bool ignoreNextParen = false;

  while (!atEnd(s)) {
    int position = s.pos;
    char16_t c = at(s, s.pos++);
    switch (c) {
      case u'\\':
        if (!atEnd(s)) scanBackslash(s, true);
        break;
      case u'#':
        if (useOption(s, IgnorePatternWhitespace)) {
          --s.pos;
          scanBlank(s);
        }
        break;
      case u'[':
        scanCharClass(s, false, true);
        break;
      case u')':
        if (!s.optionsStack.empty()) popOptions(s);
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
                if (first >= u'1' && first <= u'9') noteNumber(found, scanDecimal(s), position);
                else noteName(found, scanCapname(s), position);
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
            noteNumber(found, autocap++, position);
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
  for (const auto& [name, position] : found.names) {
    while (hasNumber(found, autocap)) ++autocap;
    named.emplace_back(autocap, &name);
    noteNumber(found, autocap, position);
    ++autocap;
  }

  CaptureTable table;
  table.numbers.reserve(found.numbers.size());
  table.names.reserve(found.numbers.size());
  std::size_t nextName = 0;
  for (const auto& entry : found.numbers) {
    int number = entry.first;
    table.numbers.push_back(number);
    if (nextName < named.size() && named[nextName].first == number) {
      table.names.push_back(*named[nextName++].second);
    } else {
      table.names.push_back(numberText(number));
    }
  }
  return table;
}

}  // namespace tolbrisk::regex
