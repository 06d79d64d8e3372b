// The parser: pattern text and options in, syntax tree out (Tree, see regex_tree.h), with the
// capture table of the prescan. Every node keeps the options in force where it was parsed;
// IgnoreCase is settled here, literals becoming sets of their case equivalents. Groups are
// kept on an explicit stack, so nesting depth costs heap, not call stack.
#pragma once

#include <string_view>

#include "regex_tree.h"

namespace tolbrisk::regex {

// Builds the pattern's tree in `tree`, replacing what it held. Throws ParseFailure when the
// pattern is not valid in the dialect.
void parsePattern(Tree& tree, std::u16string_view pattern, unsigned options);

}  // namespace tolbrisk::regex
