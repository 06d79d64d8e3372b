// Automatic atomicity: reduced tree in, the same tree with some greedy single-unit loops made
// atomic. A loop becomes atomic only where giving back a unit can never lead to a match: at
// the end of the pattern (or of an atomic group or lookahead), or before something whose
// first unit the loop cannot match. Results and captures stay the same; failing matches stop
// backtracking early, which keeps some catastrophic patterns linear.
#pragma once

#include "regex_tree.h"

namespace tolbrisk::regex {

void makeLoopsAtomic(Tree& tree);

}  // namespace tolbrisk::regex
