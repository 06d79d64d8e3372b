// The capture prescan; see capture_scan.h.
#include "capture_scan.h"

#include <algorithm>
#include <map>
#include <string>

#include "pattern_scanner.h"

namespace tolbrisk::regex {
namespace {

std::u16string numberText(int number) {
  std::string digits = std::to_string(number);
  return std::u16string(digits.begin(), digits.end());
}

struct Found {
  std::map<int, int> numbers;  // number -> position of first appearance
  std::vector<std::pair<std::u16string, int>> names;  // in order of first appearance, with position
};

void noteNumber(Found& found, int number, int position) { found.numbers.emplace(number, position); }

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
    while (found.numbers.count(autocap)) ++autocap;
    named.emplace_back(autocap, &name);
    noteNumber(found, autocap, position);
    ++autocap;
  }

  CaptureTable table;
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
