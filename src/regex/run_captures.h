// The captures a run makes and undoes, kept in the Runner (interpreter.h). .NET's rules:
// a group keeps every capture of every iteration, and a balancing group (?<a-b>...) pops b's
// last capture by pushing entries that cancel it, which tidyCaptures removes after a match.
#pragma once

#include "interpreter.h"

namespace tolbrisk::regex {

void capture(Runner& r, int slot, int start, int end);
// (?<a-b>...): the text between b's last capture and here goes to a (slot -1 for none), and
// b's capture is popped.
void transferCapture(Runner& r, int slot, int balanced, int start, int end);
void uncapture(Runner& r);       // undoes the last capture made
void unwindCaptures(Runner& r);  // undoes every capture of the attempt
void tidyCaptures(Runner& r);    // after a match: drops what balancing groups cancelled

// After tidyCaptures: does every capture lie inside [beginning, end)?
bool capturesInside(const Runner& r, int beginning, int end);

}  // namespace tolbrisk::regex
