// The start scan; see start_scan.h.
#include "start_scan.h"

namespace tolbrisk::regex {
namespace {

// The first position in [p, end) whose unit is in the set, or end.
int skipTo(const SetPool& sets, int set, const char16_t* text, int p, int end) {
  while (p < end && !contains(sets, set, text[p])) ++p;
  return p;
}

bool prefixAt(const Program& program, const char16_t* text, int p, int end) {
  const std::vector<int>& prefix = program.find.prefixSets;
  if (end - p < static_cast<int>(prefix.size())) return false;
  for (std::size_t i = 1; i < prefix.size(); ++i)
    if (!contains(program.sets, prefix[i], text[p + static_cast<int>(i)])) return false;
  return true;
}

}  // namespace

int nextCandidate(const Program& program, const char16_t* text, int beginning, int end, int p,
                  int searchStart) {
  const FindShortcuts& find = program.find;
  switch (find.leadingAnchor) {
    case NodeKind::Beginning:
      if (p > beginning) return -1;
      break;
    case NodeKind::Start:
      if (p != searchStart) return -1;
      break;
    case NodeKind::Bol:
      while (p > beginning && p < end && text[p - 1] != u'\n') ++p;
      break;
    default:
      break;
  }
  if (find.followSet >= 0) {
    // No match can begin before the loop's units that precede the follower's first unit:
    // the loop cannot take that unit, so every match reaches it, and none passes it.
    int q = skipTo(program.sets, find.followSet, text, p, end);
    if (q >= end) return -1;
    while (q > p && contains(program.sets, find.loopSet, text[q - 1])) --q;
    return q;
  }
  if (find.firstSet >= 0) {
    for (;; ++p) {
      p = skipTo(program.sets, find.firstSet, text, p, end);
      if (p >= end) return -1;
      if (find.prefixSets.empty() || prefixAt(program, text, p, end)) break;
    }
  }
  return p > end ? -1 : p;
}

}  // namespace tolbrisk::regex
