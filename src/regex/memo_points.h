// Where the interpreter may memoize failures (OpMemo), so that nested quantifiers backtrack in
// time linear in the text instead of exponential. A memo point says: the code from here has
// failed from this position before, so it fails again. That holds where what follows depends
// on the position alone (and on the count of at most one counted loop around it):
// - nowhere in a pattern with a backreference, a backreference conditional or a balancing
//   group, whose outcome reads the captures;
// - never inside an atomic group, a lookaround or a conditional's test, whose body can succeed
//   and still be cut off;
// - only inside loops whose iterations cannot be empty, since the test for an empty iteration
//   reads where the iteration began; at the start of a loop body that must consume, loops
//   around it do not matter, as the body moves on before any of them looks.
#pragma once

#include <optional>
#include <span>

#include "program.h"
#include "regex_tree.h"

namespace tolbrisk::regex {

// Fills tree.minLengths (the fewest units each node matches) and says whether the pattern
// allows memo points at all.
bool measureForMemo(Tree& tree);

// The memo point for the code about to be written at the end of path (the walk from the root
// to a node): the start of a loop's body when path ends at a Loop or Lazyloop, else the code
// after the single-unit loop path ends at. Needs measureForMemo's lengths.
std::optional<MemoPoint> memoPointAt(const Tree& tree, std::span<const WalkStep> path);

}  // namespace tolbrisk::regex
