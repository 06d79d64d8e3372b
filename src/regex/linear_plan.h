// Whether a written program is a plain row that linear_matcher.cpp may run (see LinearItem),
// decided once at compile time from the opcodes themselves: the opening branch to the Stop,
// then only unit opcodes, single-unit loops, anchors, memo points and the marks and captures
// of groups that are not repeated, all left to right.
#pragma once

#include "program.h"

namespace tolbrisk::regex {

// Fills program.linear with the row's plan (after writeProgram and planStart), usable only
// when the program is such a row.
void planLinear(Program& program);

}  // namespace tolbrisk::regex
