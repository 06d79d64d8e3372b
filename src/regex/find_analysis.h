// The find analysis: reduced tree in, the start-position shortcuts of a Program out (a leading
// anchor, and the set of units a match can begin with). The search uses them only to skip
// positions where no match can begin, so they never change a result.
#pragma once

#include "program.h"
#include "regex_tree.h"

namespace tolbrisk::regex {

// Uses the tree's scratch, and changes nothing else.
FindShortcuts analyzeFind(Tree& tree);

}  // namespace tolbrisk::regex
