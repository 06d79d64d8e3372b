// The backtracking interpreter: a Program and a text range in, the captures of the leftmost
// match out, in the Runner (search_state.h). All backtracking state lives on the Runner's
// explicit stacks, so neither the pattern nor the text can overflow the call stack.
#pragma once

#include "search_state.h"

namespace tolbrisk::regex {

// Searches from startAt (after an empty previous match the caller moves one on itself) for
// the leftmost match in [beginning, end), which must lie inside the text. A step is one
// opcode run or backtracked into; runner.steps counts on from search to search until the
// caller resets it, and passing kStepBudget ends the search with Timeout. searchStart is the
// position \G tests, which stays put when an empty match moves startAt one on.
SearchResult search(Runner& runner, const Program& program, const char16_t* text, int beginning, int end,
                    int startAt, int searchStart);

}  // namespace tolbrisk::regex
