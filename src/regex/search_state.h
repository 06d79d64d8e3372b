// The state of a search, which both engines share: the text range, the stacks of the
// interpreter (which the matcher of rows borrows for its records and choices), and the captures
// a match leaves for its caller. A Runner is reused from search to search, so a search
// allocates nothing once the stacks have grown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "thread_scratch.h"

namespace tolbrisk::regex {

struct Program;

struct Runner {
  const Program* program = nullptr;
  const char16_t* text = nullptr;
  int beginning = 0;  // the visible range of the text
  int end = 0;
  int start = 0;  // where the search started (what \G tests)
  int pos = 0;

  std::vector<int> track;  // backtracking: per frame, its data then the code position to resume
  std::vector<int> group;  // marks, loop counters and saved depths the code ahead reads
  std::vector<int> crawl;  // the slot of each capture made, to undo them in order

  // Per slot, the captures as (index, length) pairs; balancing groups leave negative
  // entries that point back at the capture they cancel until tidyCaptures removes both.
  std::vector<std::vector<int>> captures;
  std::vector<int> captureCount;
  bool balancing = false;
  bool captureOutside = false;  // this attempt made a capture outside [beginning, end)

  std::uint64_t steps = 0;        // opcodes run and backtracked since the caller reset it
  std::uint64_t searchSteps = 0;  // steps when this search began

  // Memoization (OpMemo): one bit per memo point, loop count and position, meaning "the code
  // from here has been tried from this position and failed". Switched on only once a search
  // has run long, so ordinary searches neither pay for the table nor fill it.
  enum class Memo : std::uint8_t { Waiting, On, Off };
  Memo memo = Memo::Waiting;
  std::vector<std::uint64_t> memoBits;
  std::vector<int> memoBase;    // per memo point, its first bit
  std::vector<int> memoCounts;  // per memo point, how many loop counts it tells apart
};

// Fault: the run ended in a state the engine cannot stand behind (a stack read below its
// floor, a capture outside the text); the caller reports it and goes on.
enum class SearchResult { Matched, NoMatch, Timeout, Fault };

// The search a runner is about to make, as search and the matcher of rows begin it.
inline void aimRunner(Runner& r, const Program& program, const char16_t* text, int beginning, int end,
                      int searchStart) {
  r.program = &program;
  r.text = text;
  r.beginning = beginning;
  r.end = end;
  r.start = searchStart;
  r.searchSteps = r.steps;
}

// After a match: does the slot have a capture, and its last one. During a run a balancing
// group's entries may stand in the list: -2 in a length for "none left", and an entry below
// -2 pointing back (at -3 - entry) at the capture it brings back. Inline, as a replacement
// reads them for every group it puts in.
inline bool isMatched(const Runner& runner, int slot) {
  const int count = runner.captureCount[static_cast<std::size_t>(slot)];
  return count > 0 &&
         runner.captures[static_cast<std::size_t>(slot)][static_cast<std::size_t>(count) * 2 - 1] != -2;
}
inline int lastCaptureEntry(const Runner& runner, int slot, int which) {
  const std::vector<int>& list = runner.captures[static_cast<std::size_t>(slot)];
  const int count = runner.captureCount[static_cast<std::size_t>(slot)];
  const int entry = list[static_cast<std::size_t>(count) * 2 - 2 + static_cast<std::size_t>(which)];
  return entry >= 0 ? entry : list[static_cast<std::size_t>(-3 - entry)];
}
inline int matchIndex(const Runner& runner, int slot) {
  return lastCaptureEntry(runner, slot, 0);
}
inline int matchLength(const Runner& runner, int slot) {
  return lastCaptureEntry(runner, slot, 1);
}

// The Runner of this thread, for reuse. Inline, as each replace and match asks for it.
inline Runner& threadRunner() {
  return threadScratch<Runner>();
}

}  // namespace tolbrisk::regex
