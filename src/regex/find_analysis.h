// The find analysis: reduced tree in, the start-position shortcuts of a Program out (a leading
// anchor, and the set of units a match can begin with), and the units that must follow each
// backtracking unit loop. The search and the loops use them only to skip positions where
// nothing can match, so they never change a result.
#pragma once

#include "program.h"
#include "regex_tree.h"

namespace tolbrisk::regex {

// Uses the tree's scratch, and changes nothing else.
FindShortcuts analyzeFind(Tree& tree);

// The cheapest test of a unit against the set (see FindShortcuts::UnitTest).
FindShortcuts::UnitTest unitTestOf(const SetPool& sets, int set);

// Sets that guard where matching can go on, indexed by node, -1 for none: for each unit loop
// that backtracking gives back from or extends (greedy or lazy, left to right), the set whose
// units must begin whatever follows it, such as \d for .+? in ^(.+?)(\d+); for each lookahead
// that must see a unit, the set that unit is in. Pools the sets in the tree.
std::vector<int> guardSets(Tree& tree);

}  // namespace tolbrisk::regex
