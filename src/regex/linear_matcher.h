// The second way to run a search, for programs that are a plain row (a usable
// Program::linear): a backtracker over the loops' counts alone, which needs no frames per
// opcode. It tries the loops' choices in the order the interpreter does, so that the match and
// every capture are the same, and it lands them in the Runner as the interpreter does. It
// keeps no memo, so a search that backtracks long is handed over to the interpreter, which
// memoizes.
#pragma once

#include "search_state.h"

namespace tolbrisk::regex {

// A search as search (interpreter.h) makes it, with the same results, step budget and stop
// flag, by the matcher of rows: for a program whose plan is usable.
SearchResult searchRow(Runner& r, const Program& program, const char16_t* text, int beginning, int end,
                       int startAt, int searchStart);

}  // namespace tolbrisk::regex
