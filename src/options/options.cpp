#include "tolbrisk/options/options.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "letter_forms.h"
#include "tolbrisk/platform/console.h"
#include "tolbrisk/platform/filesystem.h"
#include "tolbrisk/regex/dotnet_regex.h"
#include "tolbrisk/settings/saved_lines.h"

namespace tolbrisk {
namespace {

std::u16string_view trimQuotes(std::u16string_view piece) {
  while (!piece.empty() && piece.front() == u'"') piece.remove_prefix(1);
  while (!piece.empty() && piece.back() == u'"') piece.remove_suffix(1);
  return piece;
}

// A letter lowered as .NET's simple case mapping lowers it. Only ASCII letters name an option
// or a pattern's kind, and besides A-Z only U+0130 (capital I with dot, Shift+i on a Turkish
// keyboard) and U+212A (Kelvin sign) lower to one of them.
char16_t optionLetter(char16_t c) {
  if (c >= u'A' && c <= u'Z') return char16_t(c + (u'a' - u'A'));
  if (c == u'\u0130') return u'i';
  if (c == u'\u212A') return u'k';
  return c;
}

constexpr std::u16string_view kSeparator = u" -";

// The option line: a space followed by all arguments with one space between each two, so that
// an argument without a hyphen joins the option before it and a value may hold spaces unquoted.
// Uncut spans are -i arguments that name an existing folder as a whole: a space and a hyphen
// inside them belong to the folder's name ("Trip -Paris") and cut nothing.
struct OptionLine {
  std::u16string text;
  std::vector<std::pair<size_t, size_t>> uncut;  // [begin, end) in text
};

// True when the argument is an -i option whose folder, or a -u option whose file, taken as a
// whole, exists although a cut at its " -" would name another.
bool namesFolderAsAWhole(std::u16string_view argument) {
  if (!argument.starts_with(u'-')) return false;
  const std::u16string_view piece = trimQuotes(argument.substr(1));
  if (piece.empty()) return false;
  const char16_t letter = optionLetter(piece[0]);
  if (letter != u'i' && letter != u'u') return false;
  const std::u16string_view path = piece.substr(1);
  if (path.find(kSeparator) == std::u16string_view::npos) return false;
  return letter == u'i' ? isDirectory(path) : entryExists(path) && !isDirectory(path);
}

OptionLine joinOptionLine(const std::vector<std::u16string>& cmdArgs) {
  OptionLine line{u" ", {}};
  for (size_t i = 0; i < cmdArgs.size(); ++i) {
    if (i > 0) line.text += u' ';
    if (namesFolderAsAWhole(cmdArgs[i]))
      line.uncut.emplace_back(line.text.size(), line.text.size() + cmdArgs[i].size());
    line.text += cmdArgs[i];
  }
  return line;
}

// A space and a hyphen start an option unless a space or the end of the line follows them
// ("Photos - Copy", "$2 - $1"): such a piece would have a space for its letter and be lost.
bool isSeparatorAt(const OptionLine& line, size_t at) {
  const size_t next = at + kSeparator.size();
  if (next == line.text.size() || line.text[next] == u' ') return false;
  for (const auto& [begin, end] : line.uncut) {
    if (at >= begin && at < end) return false;
  }
  return true;
}

// The pieces between the separators, left to right, without empty ones.
std::vector<std::u16string_view> cutOptionLine(const OptionLine& line) {
  const std::u16string_view text = line.text;
  std::vector<std::u16string_view> pieces;
  size_t start = 0;
  size_t at = text.find(kSeparator);
  while (at != std::u16string_view::npos) {
    if (!isSeparatorAt(line, at)) {
      at = text.find(kSeparator, at + 1);
      continue;
    }
    if (at > start) pieces.push_back(text.substr(start, at - start));
    start = at + kSeparator.size();
    at = text.find(kSeparator, start);
  }
  if (start < text.size()) pieces.push_back(text.substr(start));
  return pieces;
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
      optionLetter(groupText(piece, found.groups[2])[0]) == u'i' ? PatternKind::Input : PatternKind::Output;
  setPattern(patterns, *number, kind, std::u16string(groupText(piece, found.groups[3])));
}

// The letters of options that an undo cannot take, as it reads nothing but its saved output.
void noteLetterBesideUndo(char16_t letter, RunSettings& settings) {
  const bool refused = std::u16string_view(u"isrdxne").find(letter) != std::u16string_view::npos;
  if (refused && settings.lettersBesideUndo.find(letter) == std::u16string::npos)
    settings.lettersBesideUndo += letter;
}

void applyOption(std::u16string_view piece, RunSettings& settings) {
  const std::u16string_view value = piece.substr(1);
  const char16_t letter = optionLetter(piece[0]);
  noteLetterBesideUndo(letter, settings);
  switch (letter) {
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
      writeLine(kOutputOnlyAcknowledgement);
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
    case u'u':
      if (const std::optional<std::u16string_view> file = matchUndoForm(value)) {
        settings.undoing = true;
        settings.undoFile = *file;
        writeLine(u"Undo from " + std::u16string(*file));
      }
      break;
    case u'c':
      if (matchConfirmForm(value)) {
        settings.confirmFirst = true;
        writeLine(kConfirmAcknowledgement);
      }
      break;
    case u't':
      if (matchTallyForm(value)) {
        settings.tallyAtEnd = true;
        writeLine(u"Tally at the end");
      }
      break;
    default:
      break;  // not an option letter: passed over
  }
}

}  // namespace

RunSettings parseOptions(const std::vector<std::u16string>& cmdArgs) {
  RunSettings settings;
  const OptionLine optionLine = joinOptionLine(cmdArgs);
  for (const std::u16string_view piece : cutOptionLine(optionLine)) {
    const std::u16string_view trimmed = trimQuotes(piece);
    if (!trimmed.empty()) applyOption(trimmed, settings);  // only quotes: no letter to act on
  }
  return settings;
}

}  // namespace tolbrisk
