#include "tolbrisk/options/options.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "tolbrisk/platform/console.h"
#include "tolbrisk/regex/dotnet_regex.h"

namespace tolbrisk {
namespace {

// A space followed by all arguments with one space between each two, so that an argument
// without a hyphen joins the option before it and a value may hold spaces unquoted.
std::u16string joinOptionLine(const std::vector<std::u16string>& cmdArgs) {
  std::u16string optionLine = u" ";
  for (size_t i = 0; i < cmdArgs.size(); ++i) {
    if (i > 0) optionLine += u' ';
    optionLine += cmdArgs[i];
  }
  return optionLine;
}

// The pieces between the " -" separators, left to right, without empty ones.
std::vector<std::u16string_view> cutOptionLine(std::u16string_view optionLine) {
  constexpr std::u16string_view separator = u" -";
  std::vector<std::u16string_view> pieces;
  for (;;) {
    const size_t at = optionLine.find(separator);
    const std::u16string_view piece = optionLine.substr(0, at);
    if (!piece.empty()) pieces.push_back(piece);
    if (at == std::u16string_view::npos) return pieces;
    optionLine.remove_prefix(at + separator.size());
  }
}

std::u16string_view trimQuotes(std::u16string_view piece) {
  while (!piece.empty() && piece.front() == u'"') piece.remove_prefix(1);
  while (!piece.empty() && piece.back() == u'"') piece.remove_suffix(1);
  return piece;
}

char16_t lowercase(char16_t c) {
  return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c;
}

void reportIgnoredOption(std::u16string_view piece, std::u16string_view reason) {
  std::u16string line = u"Ignored option -";
  line += piece;
  line += u": ";
  line += reason;
  writeLine(line);
}

// Group 1 as a pattern number, or nothing when it is above 32767 (leading zeros allowed).
std::optional<std::int16_t> readPatternNumber(std::u16string_view digits) {
  int number = 0;
  for (char16_t digit : digits) {
    number = number * 10 + (digit - u'0');
    if (number > INT16_MAX) return std::nullopt;
  }
  return static_cast<std::int16_t>(number);
}

const regex::CompileResult& patternOption() {
  static const regex::CompileResult compiled = regex::compile(u"r([0-9]+)([io])(.*)", regex::IgnoreCase);
  return compiled;
}

std::u16string_view groupText(std::u16string_view piece, const regex::Group& group) {
  return piece.substr(static_cast<size_t>(group.index), static_cast<size_t>(group.length));
}

// -r#i and -r#o. The search is unanchored and sees the whole piece, so "rx r2obar" sets
// output 2; a piece it does not match is passed over in silence.
void readPatternOption(std::u16string_view piece, PatternTable& patterns) {
  const regex::CompileResult& option = patternOption();
  if (!option.ok) return reportIgnoredOption(piece, option.error.message);
  const regex::Match found = regex::match(option.regex, piece);
  if (found.status == regex::MatchStatus::Timeout) {
    return reportIgnoredOption(piece, u"too long to search for a pattern option");
  }
  if (found.status == regex::MatchStatus::EngineFault) {
    return reportIgnoredOption(piece, u"a fault of the regex engine while searching for a pattern option");
  }
  if (found.status != regex::MatchStatus::Matched) return;
  const std::optional<std::int16_t> number = readPatternNumber(groupText(piece, found.groups[1]));
  if (!number) return reportIgnoredOption(piece, u"pattern number above 32767");
  const PatternKind kind =
      lowercase(groupText(piece, found.groups[2])[0]) == u'i' ? PatternKind::Input : PatternKind::Output;
  setPattern(patterns, *number, kind, std::u16string(groupText(piece, found.groups[3])));
}

void applyOption(std::u16string_view piece, RunSettings& settings) {
  const std::u16string_view value = piece.substr(1);
  switch (lowercase(piece[0])) {
    case u'?':
    case u'h':
      outputHelp();
      break;
    case u'i':
      settings.inputFolder = value;
      break;
    case u's':
      settings.includeSubdirectories = true;
      writeLine(u"Processing sub directories");
      break;
    case u'o':
      settings.outputOnly = true;
      writeLine(u"Output only");
      break;
    case u'p':
      settings.pauseWhenDone = false;
      writeLine(u"Not waiting for keypress when done");
      break;
    case u'e':
      settings.makeMenuEntry = true;
      settings.menuEntryName = value;
      break;
    case u'r':
      readPatternOption(piece, settings.patterns);
      break;
    default:
      break;  // not an option letter: passed over
  }
}

}  // namespace

RunSettings parseOptions(const std::vector<std::u16string>& cmdArgs) {
  RunSettings settings;
  const std::u16string optionLine = joinOptionLine(cmdArgs);
  for (const std::u16string_view piece : cutOptionLine(optionLine)) {
    const std::u16string_view trimmed = trimQuotes(piece);
    if (!trimmed.empty()) applyOption(trimmed, settings);  // only quotes: no letter to act on
  }
  return settings;
}

}  // namespace tolbrisk
