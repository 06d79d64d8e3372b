// Where a search tries a match: the find shortcuts of a Program (see FindShortcuts) turned
// into the next position worth running the interpreter at. Skipping never changes a result.
#pragma once

#include "program.h"

namespace tolbrisk::regex {

// The first position in [p, end) whose unit is in the set, or end.
inline int skipToSet(const Program& program, int set, const char16_t* text, int p, int end) {
  while (p < end && !contains(program.sets, set, text[p])) ++p;
  return p;
}

// The first position in [p, end) whose unit is one of the few, or end: eight units at a time.
int skipToFew(const FindShortcuts::FewUnits& few, const char16_t* text, int p, int end);

// Where a match from p may begin that begins with a loop of loopSet's units and reaches a unit
// at q, the first from p its follower can begin with: before q by the loop's units that
// precede it (a match from p reaches q, or begins past it).
inline int backOverLoop(const Program& program, int loopSet, const char16_t* text, int p, int q) {
  while (q > p && contains(program.sets, loopSet, text[q - 1])) --q;
  return q;
}

// nextCandidate by every shortcut; see there.
int findCandidate(const Program& program, const char16_t* text, int beginning, int end, int p,
                  int searchStart);

// The first position in [p, end] at which a match may begin, or -1 when there is none, for a
// search of text[beginning, end) whose \G holds at searchStart. Inline where a first set is
// the only shortcut: the scan then costs the search no call.
inline int nextCandidate(const Program& program, const char16_t* text, int beginning, int end, int p,
                         int searchStart) {
  if (!program.find.firstSetOnly) return findCandidate(program, text, beginning, end, p, searchStart);
  p = skipToSet(program, program.find.firstSet, text, p, end);
  return p < end ? p : -1;
}

// Whether nextCandidate finds no place at or after p, known without a call: every match
// begins with a unit, and none is left (as after a replacement's match that ends the text).
inline bool nothingLeftAt(const Program& program, int p, int end) {
  return p >= end && (program.find.firstSet >= 0 || program.find.followSet >= 0);
}

// Where a run of the program begins from a place nextCandidate gave (see StartPlan).
StartPlan planStart(const Program& program);

}  // namespace tolbrisk::regex
