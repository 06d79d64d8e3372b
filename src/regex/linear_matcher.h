// The second way to run a search, for programs that are a plain row (a usable Program::linear): a
// backtracker over the loops' counts alone, which needs no frames per opcode. It tries the
// loops' choices in the order the interpreter does, so that the match and every capture are
// the same, and it lands them in the Runner as the interpreter does. It keeps no memo, so a
// search that backtracks long is handed over to the interpreter, which memoizes.
#pragma once

#include "interpreter.h"

namespace tolbrisk::regex {

enum class LinearResult { Matched, NoMatch, Timeout, HandOver };

// For search (interpreter.h), with the runner set up for it: the leftmost match from p, a
// place nextCandidate gave. HandOver leaves p at the place where the interpreter is to go on
// and the runner's steps counted so far; Matched leaves the captures as a run of the
// interpreter does (its checks still to make).
LinearResult searchLinear(Runner& r, int& p);

}  // namespace tolbrisk::regex
