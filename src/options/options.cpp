#include "tolbrisk/options/options.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "letter_acknowledgements.h"
#include "letter_forms.h"
#include "tolbrisk/platform/console.h"
#include "tolbrisk/platform/decimal_text.h"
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

constexpr std::u16string_view kSeparator = u" -";

// The option line: a space followed by all arguments with one space between each two, so that
// an argument without a hyphen joins the option before it and a value may hold spaces unquoted.
// Uncut spans are -i arguments that name an existing folder as a whole: a space and a hyphen
// inside them belong to the folder's name ("Trip -Paris") and cut nothing.
struct OptionLine {
  std::u16string text;
  std::vector<std::pair<size_t, size_t>> uncut;  // [begin, end) in text
  std::vector<size_t> argumentStarts;            // where each argument begins in text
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
  OptionLine line{u" ", {}, {}};
  for (size_t i = 0; i < cmdArgs.size(); ++i) {
    if (i > 0) line.text += u' ';
    line.argumentStarts.push_back(line.text.size());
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

// A piece between two separators, and the argument its first character came from (none for
// the first piece, which begins with the space in front of the line).
struct Piece {
  std::u16string_view text;
  std::optional<size_t> argument;
};

std::optional<size_t> argumentAt(const OptionLine& line, size_t at) {
  const auto after = std::upper_bound(line.argumentStarts.begin(), line.argumentStarts.end(), at);
  if (at == 0 || after == line.argumentStarts.begin()) return std::nullopt;
  return static_cast<size_t>(after - line.argumentStarts.begin() - 1);
}

// The pieces between the separators, left to right, without empty ones.
std::vector<Piece> cutOptionLine(const OptionLine& line) {
  const std::u16string_view text = line.text;
  std::vector<Piece> pieces;
  auto addPiece = [&](size_t begin, size_t end) {
    pieces.push_back({text.substr(begin, end - begin), argumentAt(line, begin)});
  };
  size_t start = 0;
  size_t at = text.find(kSeparator);
  while (at != std::u16string_view::npos) {
    if (!isSeparatorAt(line, at)) {
      at = text.find(kSeparator, at + 1);
      continue;
    }
    if (at > start) addPiece(start, at);
    start = at + kSeparator.size();
    at = text.find(kSeparator, start);
  }
  if (start < text.size()) addPiece(start, text.size());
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

// The pattern the last pattern option set, and the argument that held it: a piece that is no
// option, cut later from the same argument, was meant as the rest of that pattern.
struct SetPattern {
  std::optional<size_t> argument;
  std::int16_t number = 0;
  PatternKind kind = PatternKind::Input;
};

struct Parse {
  RunSettings settings;
  std::optional<SetPattern> lastPattern;
};

// -r#i and -r#o. The search is unanchored and sees the whole piece, so "rx r2obar" sets
// output 2. False when it finds no pattern option in the piece.
bool readPatternOption(const Piece& source, std::u16string_view piece, Parse& parse) {
  const regex::CompileResult& option = patternOption();
  if (!option.ok) {
    reportIgnoredOption(piece, option.error.message);
    return true;
  }
  const regex::Match found = regex::match(option.regex, piece);
  if (found.status == regex::MatchStatus::Timeout) {
    reportIgnoredOption(piece, u"too long to search for a pattern option");
    return true;
  }
  if (found.status == regex::MatchStatus::EngineFault) {
    reportIgnoredOption(piece, u"a fault of the regex engine while searching for a pattern option");
    return true;
  }
  if (found.status != regex::MatchStatus::Matched) return false;
  const std::optional<std::int16_t> number = readPatternNumber(groupText(piece, found.groups[1]));
  if (!number) {
    reportIgnoredOption(piece, u"pattern number above 32767");
    return true;
  }
  const PatternKind kind =
      optionLetter(groupText(piece, found.groups[2])[0]) == u'i' ? PatternKind::Input : PatternKind::Output;
  setPattern(parse.settings.patterns, *number, kind, std::u16string(groupText(piece, found.groups[3])));
  parse.lastPattern = SetPattern{source.argument, *number, kind};
  return true;
}

// The letters of options that an undo cannot take, as it reads nothing but its saved output.
void noteLetterBesideUndo(char16_t letter, RunSettings& settings) {
  const bool refused = std::u16string_view(u"isrdxne").find(letter) != std::u16string_view::npos;
  if (refused && settings.lettersBesideUndo.find(letter) == std::u16string::npos)
    settings.lettersBesideUndo += letter;
}

// -d and -do: folders as well as files, or folders only.
bool readFolderOption(std::u16string_view value, RunSettings& settings) {
  const std::optional<FolderForm> form = matchFolderForm(value);
  if (!form) return false;
  const bool only = *form == FolderForm::FoldersOnly;
  settings.renamedEntries = only ? RenamedEntries::Folders : RenamedEntries::FilesAndFolders;
  writeLine(only ? u"Renaming folders only" : u"Renaming folders too");
  return true;
}

// Acts on a piece whose quotes are trimmed; false when it is no option. The letters of the
// opt-in options take only their exact forms (letter_forms.h): any other value makes the piece
// no option, so that text cut from a pattern never turns one on.
bool applyOption(const Piece& source, std::u16string_view piece, Parse& parse) {
  RunSettings& settings = parse.settings;
  const std::u16string_view value = piece.substr(1);
  const char16_t letter = optionLetter(piece[0]);
  if (isOptInLetter(letter) && parse.lastPattern && source.argument &&
      parse.lastPattern->argument == source.argument)
    return false;
  switch (letter) {
    case u'?':
    case u'h':
      outputHelp();
      return true;
    case u'i':
      settings.inputFolder = value;
      return true;
    case u's':
      settings.includeSubdirectories = true;
      writeLine(u"Processing sub directories");
      return true;
    case u'o':
      settings.outputOnly = true;
      writeLine(kOutputOnlyAcknowledgement);
      return true;
    case u'p':
      settings.pauseWhenDone = false;
      writeLine(u"Not waiting for keypress when done");
      return true;
    case u'e':
      settings.makeMenuEntry = true;
      settings.menuEntryName = value;
      return true;
    case u'd':
      return readFolderOption(value, settings);
    case u'r':
      return readPatternOption(source, piece, parse);
    case u'x':
      if (!matchExtendedOutputForm(value)) return false;
      settings.extendedOutput = true;
      writeLine(kExtendedOutputAcknowledgement);
      return true;
    case u'n':
      if (const std::optional<FileOrder> order = matchOrderForm(value)) {
        settings.fileOrder = *order;
        writeLine(fileOrderAcknowledgement(*order));
        return true;
      }
      return false;
    case u'u':
      if (const std::optional<std::u16string_view> file = matchUndoForm(value)) {
        settings.undoing = true;
        settings.undoFile = *file;
        writeLine(u"Undo from " + std::u16string(*file));
        return true;
      }
      return false;
    case u'c':
      if (!matchConfirmForm(value)) return false;
      settings.confirmFirst = true;
      writeLine(kConfirmAcknowledgement);
      return true;
    case u't':
      if (!matchTallyForm(value)) return false;
      settings.tallyAtEnd = true;
      writeLine(u"Tally at the end");
      return true;
    case u'j':
      if (const std::optional<int> workers = matchWorkersForm(value)) {
        settings.folderWorkers = *workers == 0 ? kDefaultWorkers : *workers;
        writeLine(workersAcknowledgement(settings.folderWorkers));
        return true;
      }
      return false;
    default:
      return false;
  }
}

// Why a piece is no option, told in the way most likely to help: the rest of a pattern that a
// space and a hyphen cut, words before the first option, an -r that names no pattern.
std::u16string passedOverReason(const Piece& piece, std::u16string_view trimmed,
                                const std::optional<SetPattern>& lastPattern) {
  if (lastPattern && piece.argument && lastPattern->argument == piece.argument) {
    const bool input = lastPattern->kind == PatternKind::Input;
    return u"not an option, cut from RegEx " + decimalText(static_cast<size_t>(lastPattern->number) + 1) +
           (input ? u"'s input pattern" : u"'s output pattern") + u", as \" -\" ends a pattern " +
           (input ? u"(write [ ]- for a space and a hyphen inside an input pattern)"
                  : u"(an output pattern cannot hold a space and a hyphen)");
  }
  if (!piece.argument) return u"not an option (an option is a hyphen and a letter)";
  if (!trimmed.empty() && optionLetter(trimmed[0]) == u'r') {
    return u"not an option (a pattern is -r#i or -r#o)";
  }
  if (trimmed.size() == 1 && optionLetter(trimmed[0]) == u'u') {
    return u"not an option (an undo names its saved output right after the letter, as in -urename.log)";
  }
  return u"not an option";
}

// One line naming the piece as it was typed: its hyphen in front, or for the words before the
// first option without the space the line begins with.
void reportPassedOver(const Piece& piece, std::u16string_view trimmed,
                      const std::optional<SetPattern>& lastPattern) {
  const std::u16string_view typed = piece.argument ? piece.text : piece.text.substr(1);
  writeLine({{u"Passed over '"},
             {piece.argument ? u"-" : u""},
             {typed, true},
             {u"': "},
             {passedOverReason(piece, trimmed, lastPattern)}});
}

bool isAllSpaces(std::u16string_view text) {
  return text.find_first_not_of(u' ') == std::u16string_view::npos;
}

}  // namespace

RunSettings parseOptions(const std::vector<std::u16string>& cmdArgs) {
  Parse parse;
  const OptionLine optionLine = joinOptionLine(cmdArgs);
  for (const Piece& piece : cutOptionLine(optionLine)) {
    // The spaces in front of the first option are no piece anyone typed.
    if (!piece.argument && isAllSpaces(piece.text)) continue;
    const std::u16string_view trimmed = trimQuotes(piece.text);
    if (trimmed.empty() || !applyOption(piece, trimmed, parse)) {
      reportPassedOver(piece, trimmed, parse.lastPattern);
    } else {
      noteLetterBesideUndo(optionLetter(trimmed[0]), parse.settings);
    }
  }
  return parse.settings;
}

}  // namespace tolbrisk
