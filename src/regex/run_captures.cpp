// The captures of a run; see run_captures.h. Each slot's captures are (index, length) pairs,
// first to last; the crawl stack records the slot of each capture made, in order, so that
// backtracking undoes them one by one.
#include "run_captures.h"

#include <algorithm>
#include <utility>

namespace tolbrisk::regex {
namespace {

int entry(const Runner& r, int slot, int i) {
  return r.captures[static_cast<std::size_t>(slot)][static_cast<std::size_t>(i)];
}
int countOf(const Runner& r, int slot) {
  return r.captureCount[static_cast<std::size_t>(slot)];
}

// Pops the slot's last capture: a pair of negative entries pointing back at what it cancels.
void balanceCapture(Runner& r, int slot) {
  r.balancing = true;
  int target = countOf(r, slot) * 2 - 2;
  if (entry(r, slot, target) < 0) target = -3 - entry(r, slot, target);
  target -= 2;
  if (target >= 0 && entry(r, slot, target) < 0)
    addCapture(r, slot, entry(r, slot, target), entry(r, slot, target + 1));
  else
    addCapture(r, slot, -3 - target, -4 - target);
}

}  // namespace

void growCaptures(std::vector<int>& list, std::size_t need) {
  list.resize(std::max(need, list.size() * 2));
}

// (?<a-b>...): the text between b's last capture and here goes to a, and b's capture is popped.
void transferCapture(Runner& r, int slot, int balanced, int start, int end) {
  if (end < start) std::swap(start, end);
  int start2 = matchIndex(r, balanced);
  int end2 = start2 + matchLength(r, balanced);
  if (start >= end2) {
    end = start;
    start = end2;
  } else if (end <= start2) {
    start = start2;
  } else {
    if (end > end2) end = end2;
    if (start2 > start) start = start2;
  }
  r.crawl.push_back(balanced);
  balanceCapture(r, balanced);
  if (slot != -1) {
    checkCapture(r, start, end);
    r.crawl.push_back(slot);
    addCapture(r, slot, start, end - start);
  }
}

void uncapture(Runner& r) {
  int slot = r.crawl.back();
  r.crawl.pop_back();
  --r.captureCount[static_cast<std::size_t>(slot)];
}

// Undoes every capture of the attempt: each one is on the crawl stack, so this costs what the
// attempt did and not the pattern's number of groups.
void unwindCaptures(Runner& r) {
  while (!r.crawl.empty()) uncapture(r);
}

// Removes the captures that balancing groups cancelled, with the entries that cancelled them.
void tidyCaptures(Runner& r) {
  if (!r.balancing) return;
  for (std::size_t slot = 0; slot < r.captures.size(); ++slot) {
    std::vector<int>& list = r.captures[slot];
    int limit = r.captureCount[slot] * 2;
    int i = 0;
    while (i < limit && list[static_cast<std::size_t>(i)] >= 0) ++i;
    int j = i;
    for (; i < limit; ++i) {
      if (list[static_cast<std::size_t>(i)] < 0) {
        --j;
      } else {
        list[static_cast<std::size_t>(j)] = list[static_cast<std::size_t>(i)];
        ++j;
      }
    }
    r.captureCount[slot] = j / 2;
  }
  r.balancing = false;
}

bool capturesInside(const Runner& r, int beginning, int end) {
  const std::size_t slots = r.captureCount.size();
  for (std::size_t slot = 0; slot < slots; ++slot) {
    const int* entry = r.captures[slot].data();
    const int* const last = entry + static_cast<std::ptrdiff_t>(r.captureCount[slot]) * 2;
    for (; entry != last; entry += 2)
      if (entry[0] < beginning || entry[1] < 0 || entry[1] > end - entry[0]) return false;
  }
  return true;
}

}  // namespace tolbrisk::regex
