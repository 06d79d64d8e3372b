// Tree reductions: parsed tree in, equivalent smaller tree out. Groups disappear, nested
// concatenations flatten, runs of literals become Multi, and a loop around a single unit
// becomes a single-unit loop the interpreter runs as a tight loop. None changes what matches
// or what is captured.
#pragma once

#include "regex_tree.h"

namespace tolbrisk::regex {

void reduceTree(Tree& tree);

}  // namespace tolbrisk::regex
