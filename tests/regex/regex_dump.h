// Text dumps of the engine's middle stages, for tests that pin each stage by what it makes:
// the tree after the reductions and the atomicity pass, the find shortcuts, the program.
#pragma once

#include <string>
#include <string_view>

#include "program.h"
#include "regex_tree.h"

namespace tolbrisk::regex {

// Text as the dumps show units: printable ASCII as it is, any other unit as \uXXXX.
std::string dumpText(std::u16string_view text);

// One node a line, children indented below their parent: kind and payload, e.g.
// "Setloopatomic [0-9] 1..inf" or "Capture 1".
std::string dumpTree(const Tree& tree);

// "anchor Beginning", "first [a-c]", "first [a] then [b]", "loop [ ] follow [(]", or "none".
std::string dumpShortcuts(const FindShortcuts& find, const SetPool& sets);

// One instruction a line: its position, name and operands, e.g. "4 Branchmark 2".
std::string dumpProgram(const Program& program);

}  // namespace tolbrisk::regex
