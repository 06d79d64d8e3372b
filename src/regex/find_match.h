// The choice of engine for a search: the matcher of rows where the program is a plain row, else
// the interpreter. What callers of the engine include to search; the two engines' own headers
// are for the engines and their tests.
#pragma once

#include "interpreter.h"
#include "linear_matcher.h"
#include "program.h"
#include "search_state.h"

namespace tolbrisk::regex {

// Inline, so that a search by the interpreter costs its callers one test more and nothing else.
inline SearchResult findMatch(Runner& r, const Program& program, const char16_t* text, int beginning,
                              int end, int startAt, int searchStart) {
  return program.linear.usable ? searchRow(r, program, text, beginning, end, startAt, searchStart)
                               : search(r, program, text, beginning, end, startAt, searchStart);
}

}  // namespace tolbrisk::regex
