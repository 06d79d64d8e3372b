// The start scan; see start_scan.h.
#include "start_scan.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

namespace tolbrisk::regex {
namespace {

// Eight units side by side, and the result of comparing them: a unit of all ones where equal.
using Block = std::uint16_t __attribute__((vector_size(16)));
using BlockHits = std::int16_t __attribute__((vector_size(16)));
constexpr int kBlockUnits = 8;

// The few units, each eight times over.
struct FewBlocks {
  Block units[3];
};
FewBlocks fewBlocks(const FindShortcuts::FewUnits& few) {
  FewBlocks blocks;
  for (int i = 0; i < 3; ++i) {
    const std::uint16_t u = few.units[i];
    blocks.units[i] = Block{u, u, u, u, u, u, u, u};
  }
  return blocks;
}

// Where in the eight units at `at` the first of the few units is, or -1: three compares and
// two word tests however many of the eight are looked at.
int firstInBlock(const char16_t* at, const FewBlocks& few) {
  Block block;
  std::memcpy(&block, at, sizeof block);
  const BlockHits hits = (block == few.units[0]) | (block == few.units[1]) | (block == few.units[2]);
  std::uint64_t halves[2];
  std::memcpy(halves, &hits, sizeof halves);
  if (halves[0] != 0) return std::countr_zero(halves[0]) / 16;
  if (halves[1] != 0) return kBlockUnits / 2 + std::countr_zero(halves[1]) / 16;
  return -1;
}

bool isOneOf(const FindShortcuts::FewUnits& few, char16_t c) {
  return c == few.units[0] || c == few.units[1] || c == few.units[2];
}

}  // namespace

int skipToFew(const FindShortcuts::FewUnits& few, const char16_t* text, int p, int end) {
  // Most often a search is asked where its unit is (a name that begins with it): one look.
  if (end - p < kBlockUnits || isOneOf(few, text[p])) {
    while (p < end && !isOneOf(few, text[p])) ++p;
    return p;
  }
  const FewBlocks blocks = fewBlocks(few);
  for (; end - p >= kBlockUnits; p += kBlockUnits)
    if (const int found = firstInBlock(text + p, blocks); found >= 0) return p + found;
  if (p == end) return end;
  // The last eight units, of which those before p have been looked at already and are none.
  const int found = firstInBlock(text + end - kBlockUnits, blocks);
  return found >= 0 ? end - kBlockUnits + found : end;
}

namespace {

// The first position in [p, end) whose unit is in the set the search skips to (the follow set,
// else the first set), or end.
int skipTo(const Program& program, const char16_t* text, int p, int end) {
  const FindShortcuts& find = program.find;
  if (find.skipUnits.count > 0) return skipToFew(find.skipUnits, text, p, end);
  return skipToSet(program, find.followSet >= 0 ? find.followSet : find.firstSet, text, p, end);
}

// Whether the units after p are those of the prefix sets after the first: where four units
// follow and the tests allow, in one compare of them all.
bool prefixAt(const Program& program, const char16_t* text, int p, int end) {
  const FindShortcuts::PrefixWord& word = program.find.prefixWord;
  if constexpr (std::endian::native == std::endian::little) {
    if (word.count > 0 && end - p > 4) {
      std::uint64_t units;
      std::memcpy(&units, text + p + 1, sizeof units);
      return ((units | word.fold) & word.care) == word.value;
    }
  }
  const std::vector<FindShortcuts::UnitTest>& tests = program.find.prefixTests;
  if (end - p <= static_cast<int>(tests.size())) return false;
  const char16_t* at = text + p + 1;
  for (const FindShortcuts::UnitTest& test : tests) {
    const char16_t c = *at++;
    if (test.set >= 0 ? !contains(program.sets, test.set, c) : (c | test.fold) != test.value) return false;
  }
  return true;
}

// The sets nextCandidate has matched at every place it gives, one per unit from there on.
std::vector<int> matchedSets(const FindShortcuts& find) {
  // A place found by the follower of a loop may begin with any of the loop's units.
  if (find.followSet >= 0 || find.firstSet < 0) return {};
  std::vector<int> matched = find.prefixSets;  // the first unit is tested against firstSet
  if (matched.empty()) matched.push_back(find.firstSet);
  matched[0] = find.firstSet;
  return matched;
}

bool isSetOf(const SetPool& sets, int set, char16_t c) {
  const std::span<const CharRange> ranges = setRanges(sets, set);
  return ranges.size() == 1 && ranges[0].first == c && ranges[0].last == c;
}

// How many units the left-to-right unit opcode at ip tests, when they are the first of
// matched; else 0.
int unitsMatchedBefore(const Program& program, int ip, const std::vector<int>& matched) {
  const std::vector<int>& code = program.code;
  const int op = code[static_cast<std::size_t>(ip)];
  auto operand = [&](int i) { return code[static_cast<std::size_t>(ip + 1 + i)]; };
  // Each unit the opcode tests: a set, or -1 - ch for one unit.
  std::vector<int> units;
  switch (op) {
    case OpOne:
      units.push_back(-1 - operand(0));
      break;
    case OpSet:
      units.push_back(operand(0));
      break;
    case OpMulti:
      for (int i = 0; i < operand(1); ++i)
        units.push_back(-1 - program.text[static_cast<std::size_t>(operand(0) + i)]);
      break;
    case OpSetrun:
      for (int i = 0; i < operand(0); ++i) units.push_back(operand(1 + i));
      break;
    default:
      return 0;  // not a unit opcode, or one that runs right to left
  }
  if (units.size() > matched.size()) return 0;
  for (std::size_t i = 0; i < units.size(); ++i) {
    const bool same = units[i] >= 0
                          ? units[i] == matched[i]
                          : isSetOf(program.sets, matched[i], static_cast<char16_t>(-1 - units[i]));
    if (!same) return 0;
  }
  return static_cast<int>(units.size());
}

// The length of the unit opcode at ip: its code, then its operands.
int opcodeLength(const Program& program, int ip) {
  switch (program.code[static_cast<std::size_t>(ip)]) {
    case OpSetrun:
      return 2 + program.code[static_cast<std::size_t>(ip + 1)];
    case OpMulti:
      return 3;
    default:
      return 2;  // OpOne, OpSet
  }
}

}  // namespace

StartPlan planStart(const Program& program) {
  StartPlan plan;
  const std::vector<int>& code = program.code;
  const std::size_t size = code.size();
  if (size > 2 && code[0] == OpLazybranch && code[1] > 0 && static_cast<std::size_t>(code[1]) < size &&
      code[static_cast<std::size_t>(code[1])] == OpStop)
    plan.entry = 2;
  const std::vector<int> matched = matchedSets(program.find);
  const int unitAt = plan.entry + 1;
  if (matched.empty() || static_cast<std::size_t>(unitAt) >= size ||
      code[static_cast<std::size_t>(plan.entry)] != OpSetmark)
    return plan;
  plan.prefixUnits = unitsMatchedBefore(program, unitAt, matched);
  if (plan.prefixUnits > 0) plan.afterPrefix = unitAt + opcodeLength(program, unitAt);
  return plan;
}

int findCandidate(const Program& program, const char16_t* text, int beginning, int end, int p,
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
    const int q = skipTo(program, text, p, end);
    return q >= end ? -1 : backOverLoop(program, find.loopSet, text, p, q);
  }
  if (find.firstSet >= 0) {
    for (;; ++p) {
      p = skipTo(program, text, p, end);
      if (p >= end) return -1;
      if (find.prefixSets.empty() || prefixAt(program, text, p, end)) break;
    }
  }
  return p > end ? -1 : p;
}

}  // namespace tolbrisk::regex
