// The numbered pairs of input and output patterns given with -r#i and -r#o.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tolbrisk {

// An entry is a text (possibly empty) or absent: a number skipped over when a list grew.
using PatternEntry = std::optional<std::u16string>;

struct PatternTable {
  // Indexed by pattern number. Both start with one present, empty entry; neither shrinks.
  // The input list's length is the pattern count; the output list may be shorter or longer.
  std::vector<PatternEntry> inputPatterns{PatternEntry{std::u16string{}}};
  std::vector<PatternEntry> outputPatterns{PatternEntry{std::u16string{}}};
};

enum class PatternKind { Input, Output };

// Stores text at number in the chosen list, first growing that list (and only that one) to
// number + 1 entries with absent ones where needed.
void setPattern(PatternTable& table, std::int16_t number, PatternKind kind, std::u16string text);

}  // namespace tolbrisk
