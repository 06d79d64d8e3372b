// The pattern pairs of a run, each compiled once before the first file is met.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "extended_output.h"
#include "tolbrisk/regex/dotnet_regex.h"
#include "tolbrisk/settings/pattern_table.h"

namespace tolbrisk {

struct CompiledPair {
  std::u16string label;       // "RegEx " and the pattern number + 1, as the messages name the pair
  std::u16string lineMiddle;  // what a renaming line holds between the two names: " > ", label, " > "
  regex::Regex input;
  std::shared_ptr<const regex::Replacement> output;
  // Under -x, where the output holds forms of its own; else the engine's output alone is used.
  std::shared_ptr<const ExtendedOutput> extended;
};

struct CompiledPatterns {
  std::vector<CompiledPair> pairs;  // in number order, only those that are applied
  bool allValid = true;
  bool holdsCounter = false;  // an extended output counts files
};

// Compiles every pair below the pattern count that has both an input and an output entry,
// case-insensitively. Writes one line per invalid input pattern or refused output pattern
// and, when some pairs lack an entry, one line naming them all. extendedOutput: the outputs
// are read in the language of -x.
CompiledPatterns compilePatterns(const PatternTable& patterns, bool extendedOutput);

}  // namespace tolbrisk
