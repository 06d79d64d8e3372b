// The pattern pairs of a run, each compiled once before the first file is met.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "extended_output.h"
#include "tolbrisk/regex/dotnet_regex.h"
#include "tolbrisk/settings/pattern_table.h"

namespace tolbrisk {

struct CompiledPatterns;

struct CompiledPair {
  std::u16string label;       // "RegEx " and the pattern number + 1, as the messages name the pair
  std::u16string lineMiddle;  // what a renaming line holds between the two names: " > ", label, " > "
  regex::Regex input;
  std::shared_ptr<const regex::Replacement> output;
  // Under -x, where the output holds forms of its own; else the engine's output alone is used.
  std::shared_ptr<const ExtendedOutput> extended;
  // The steps its replace may spend on one name (see noteTimeout), and how many names in a
  // row it has spent them all on.
  std::uint64_t stepBudget = regex::kStepBudget;
  int timeoutsInARow = 0;
};

// A pair that spends the engine's whole budget on this many names in a row is one the memo
// cannot cut short (a backreference to a nested loop, as in ^(?:(a+)+\1!)$): it would spend it
// on every name. From then on it gets a hundredth of it, still a thousand times what a rename
// pattern needs, so a run over many names ends in seconds rather than minutes. Any answer it
// gives within that budget is the one it gives within the whole.
inline constexpr int kTimeoutsBeforeSmallerBudget = 3;
inline constexpr std::uint64_t kSmallerStepBudget = regex::kStepBudget / 100;

// Counts a replace of the pair that spent its budget on a name (one that did not sets
// timeoutsInARow to 0); true when that made its budget the smaller one, which the caller says
// in a line (smallerBudgetLine).
bool noteTimeout(CompiledPair& pair);
std::u16string smallerBudgetLine(const CompiledPair& pair);

// Gives every pair its whole budget back and no timeouts in a row, as at the start of a run.
void restoreStepBudgets(CompiledPatterns& patterns);

struct CompiledPatterns {
  std::vector<CompiledPair> pairs;  // in number order, only those that are applied
  bool allValid = true;
  bool holdsCounter = false;  // an extended output counts files
};

// Compiles every pair below the pattern count that has both an input and an output entry,
// case-insensitively. Writes one line per invalid input pattern or refused output pattern
// and, when some pairs lack an entry (an output pattern above the highest input pattern among
// them), one line naming them all. extendedOutput: the outputs are read in the language of -x.
CompiledPatterns compilePatterns(const PatternTable& patterns, bool extendedOutput);

}  // namespace tolbrisk
