// The pattern pairs of a run, each compiled once before the first file is met.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tolbrisk/regex/dotnet_regex.h"
#include "tolbrisk/settings/pattern_table.h"

namespace tolbrisk {

struct CompiledPair {
  std::u16string label;       // "RegEx " and the pattern number + 1, as the messages name the pair
  std::u16string lineMiddle;  // what a renaming line holds between the two names: " > ", label, " > "
  regex::Regex input;
  std::shared_ptr<const regex::Replacement> output;
};

struct CompiledPatterns {
  std::vector<CompiledPair> pairs;  // in number order, only those that are applied
  bool allValid = true;
};

// Compiles every pair below the pattern count that has both an input and an output entry,
// case-insensitively. Writes one line per invalid input pattern or refused output pattern
// and, when some pairs lack an entry (an output pattern above the highest input pattern among
// them), one line naming them all.
CompiledPatterns compilePatterns(const PatternTable& patterns);

}  // namespace tolbrisk
