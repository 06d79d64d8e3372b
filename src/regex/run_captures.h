// The captures a run makes and undoes, kept in the Runner (search_state.h). .NET's rules:
// a group keeps every capture of every iteration, and a balancing group (?<a-b>...) pops b's
// last capture by pushing entries that cancel it, which tidyCaptures removes after a match.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

#include "search_state.h"

namespace tolbrisk::regex {

// Out of line, as it is rare: room in a slot's list for need entries.
void growCaptures(std::vector<int>& list, std::size_t need);

inline void addCapture(Runner& r, int slot, int index, int length) {
  std::vector<int>& list = r.captures[static_cast<std::size_t>(slot)];
  int& count = r.captureCount[static_cast<std::size_t>(slot)];
  const std::size_t at = static_cast<std::size_t>(count) * 2;
  if (list.size() < at + 2) growCaptures(list, at + 2);
  list[at] = index;
  list[at + 1] = length;
  ++count;
}

// Notes a capture outside the visible text, which a match must never hold.
inline void checkCapture(Runner& r, int start, int end) {
  if (start < r.beginning || end < start || end > r.end) r.captureOutside = true;
}

// Inline, as every group of every match makes one.
inline void capture(Runner& r, int slot, int start, int end) {
  if (end < start) std::swap(start, end);
  checkCapture(r, start, end);
  r.crawl.push_back(slot);
  addCapture(r, slot, start, end - start);
}
// (?<a-b>...): the text between b's last capture and here goes to a (slot -1 for none), and
// b's capture is popped.
void transferCapture(Runner& r, int slot, int balanced, int start, int end);
void uncapture(Runner& r);       // undoes the last capture made
void unwindCaptures(Runner& r);  // undoes every capture of the attempt
void tidyCaptures(Runner& r);    // after a match: drops what balancing groups cancelled

// After tidyCaptures: does every capture lie inside [beginning, end)?
bool capturesInside(const Runner& r, int beginning, int end);

}  // namespace tolbrisk::regex
