// Where a search tries a match: the find shortcuts of a Program (see FindShortcuts) turned
// into the next position worth running the interpreter at. Skipping never changes a result.
#pragma once

#include "program.h"

namespace tolbrisk::regex {

// The first position in [p, end] at which a match may begin, or -1 when there is none, for a
// search of text[beginning, end) whose \G holds at searchStart.
int nextCandidate(const Program& program, const char16_t* text, int beginning, int end, int p,
                  int searchStart);

// Whether nextCandidate finds no place at or after p, known without a call: every match
// begins with a unit, and none is left (as after a replacement's match that ends the text).
inline bool nothingLeftAt(const Program& program, int p, int end) {
  return p >= end && (program.find.firstSet >= 0 || program.find.followSet >= 0);
}

// Where a run of the program begins from a place nextCandidate gave (see StartPlan).
StartPlan planStart(const Program& program);

}  // namespace tolbrisk::regex
