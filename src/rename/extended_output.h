// The output language of -x: .NET's replacement text with forms of our own between its
// pieces, which .NET itself reads as literal text. A backslash before U, L, E, u or l marks
// case: \U and \L up to \E or the end, \u and \l the next character only; ${:n} is a counter,
// ${:m:FORMAT} and ${:c:FORMAT} the file's modification and creation time, ${:f} its folder's
// name. \\ and $$ are pairs that start nothing, so \\U and $${:n} stay as .NET reads them.
// The engine expands the pieces for each match; this stage adds the forms and the case.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "date_format.h"
#include "tolbrisk/platform/filesystem.h"
#include "tolbrisk/regex/dotnet_regex.h"

namespace tolbrisk {

enum class OutputPieceKind : unsigned char {
  Replacement,  // .NET's replacement text, expanded by the engine
  UpperCase,    // \U
  LowerCase,    // \L
  EndCase,      // \E
  UpperNext,    // \u
  LowerNext,    // \l
  Counter,      // ${:n}, ${:n:001}, ${:n:0010+5}, ${:n:100-1}
  Modified,     // ${:m:FORMAT}
  Created,      // ${:c:FORMAT}
  FolderName,   // ${:f}
};

struct OutputPiece {
  OutputPieceKind kind = OutputPieceKind::Replacement;
  std::shared_ptr<const regex::Replacement> replacement;  // Replacement
  std::int64_t start = 1, step = 1;                       // Counter
  unsigned width = 1;                                     // Counter: the digits of its first value
  DateFormat date;                                        // Modified, Created
};

struct ExtendedOutput {
  std::vector<OutputPiece> pieces;
  bool usesTimes = false;  // a file's times are read only for such an output
};

struct ExtendedOutputResult {
  bool ok = false;
  std::optional<ExtendedOutput> output;  // nothing where the text holds no form of our own
  std::u16string error;                  // when not ok, ready to follow "RegEx N ... : "
};

// Reads an output pattern for the input pattern regex. A text that holds none of our forms
// gives no output, so that the pass replaces by the engine alone, as without -x.
ExtendedOutputResult readExtendedOutput(const regex::Regex& regex, std::u16string_view text);

// True when an output holds a counter, whose numbers must not hang on the listing's order.
bool holdsCounter(const ExtendedOutput& output);

// What the forms of one file stand for. The times are read at the first form that needs them.
struct FileFacts {
  std::u16string_view folderPath;
  std::u16string_view folderName;
  std::u16string_view name;
  std::int64_t counterIndex = 0;  // files of the folder this pair matched before this one
  std::optional<FileStat> stat;
};

struct ExtendedReplace {
  regex::ReplaceStatus status = regex::ReplaceStatus::Done;
  bool matched = false;  // the pattern matched the name: the pair's counter moves on
  // Set where a time the output needs cannot be had: why the file is not renamed, as the end
  // of a sentence about it.
  std::u16string missingFact;
};

// Replaces every match of regex in facts.name, as the engine's replaceAll does, with each
// match's pieces expanded and cased. maxLength as for replaceAll.
ExtendedReplace replaceExtended(const regex::Regex& regex, const ExtendedOutput& output, FileFacts& facts,
                                std::u16string& newName, std::size_t maxLength);

}  // namespace tolbrisk
