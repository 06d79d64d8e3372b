// The plan of a plain row; see linear_plan.h.
#include "linear_plan.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "find_analysis.h"
#include "unit_match.h"

namespace tolbrisk::regex {
namespace {

// What one opcode of a row is: an item, a group's mark or capture, or a memo point, which
// a row runs past; with the number of code entries it takes (0: not an opcode of a row).
struct Read {
  enum What { Item, Mark, Capture, Memo } what = Item;
  LinearItem item;
  int width = 0;
};

// An opcode that is not an item (a mark, a capture of the slot in operand, a memo point), and
// the items with and without a unit test.
Read otherRead(Read::What what, int width, int operand = 0) {
  Read read;
  read.what = what;
  read.item.operand = operand;
  read.width = width;
  return read;
}
Read itemRead(LinearItem::Kind kind, int operand, int least, int width) {
  Read read = otherRead(Read::Item, width, operand);
  read.item.kind = kind;
  read.item.least = read.item.most = least;
  return read;
}

Read unitRead(LinearItem::Kind kind, int base, const int* pc, int least, int most, int width) {
  Read read = itemRead(kind, pc[1], least, width);
  read.item.test = static_cast<LinearItem::Test>(unitKind(base));
  read.item.most = most;
  return read;
}

Read readOpcode(const int* pc) {
  if ((*pc & OpRightToLeft) != 0) return {};
  const int base = *pc & OpCodeMask;
  switch (base) {
    case OpOne:
    case OpNotone:
    case OpSet:
      // As its rep of one, whose kind lines up with the single units' order.
      return unitRead(LinearItem::Units, OpOnerep + (base - OpOne), pc, 1, 1, 2);
    case OpOnerep:
    case OpNotonerep:
    case OpSetrep:
      return unitRead(LinearItem::Units, base, pc, pc[2], pc[2], 3);
    case OpOneloop:
    case OpNotoneloop:
    case OpSetloop:
      return unitRead(LinearItem::Greedy, base, pc, 0, pc[2], 3);
    case OpOnelazy:
    case OpNotonelazy:
    case OpSetlazy:
      return unitRead(LinearItem::Lazy, base, pc, 0, pc[2], 3);
    case OpOneloopatomic:
    case OpNotoneloopatomic:
    case OpSetloopatomic:
      return unitRead(LinearItem::Atomic, base, pc, 0, pc[2], 3);
    case OpSetrun:
      return itemRead(LinearItem::Row, 0, pc[1], 2 + pc[1]);
    case OpMulti:
      return itemRead(LinearItem::Text, pc[1], pc[2], 3);
    case OpBol:
    case OpEol:
    case OpBoundary:
    case OpNonBoundary:
    case OpBeginning:
    case OpStart:
    case OpEndZ:
    case OpEnd:
      return itemRead(LinearItem::Anchor, base, 0, 1);
    case OpSetmark:
      return otherRead(Read::Mark, 1);
    case OpCapturemark:
      // Not a balancing group's, which pops another group's capture.
      return pc[2] == -1 ? otherRead(Read::Capture, 3, pc[1]) : Read{};
    case OpMemo:
      return otherRead(Read::Memo, 2);
    default:
      return {};
  }
}

// A set's test in a cheaper form where it has one: one range, or a unit or two that differ in
// one bit (a letter's two cases).
void cheapenTest(const SetPool& sets, LinearItem& item) {
  if (item.test != LinearItem::Set) return;
  const std::span<const CharRange> ranges = setRanges(sets, item.operand);
  if (ranges.size() == 1) {
    item.test = LinearItem::Range;
    item.operand = ranges[0].first;
    item.extra = ranges[0].last - ranges[0].first;
    return;
  }
  const FindShortcuts::UnitTest test = unitTestOf(sets, item.operand);
  if (test.set >= 0) return;
  item.test = LinearItem::Fold;
  item.operand = test.value;
  item.extra = test.fold;
}

// The tests of a Row's units, as the start scan's prefix tests: -1 - ch stands for one unit.
void addRowTests(const SetPool& sets, const int* pc, std::vector<FindShortcuts::UnitTest>& tests) {
  for (int i = 0; i < pc[1]; ++i) {
    const int unit = pc[2 + i];
    tests.push_back(unit < 0 ? FindShortcuts::UnitTest{0, static_cast<char16_t>(-1 - unit), -1}
                             : unitTestOf(sets, unit));
  }
}

bool isLoop(LinearItem::Kind kind) {
  return kind == LinearItem::Greedy || kind == LinearItem::Lazy || kind == LinearItem::Atomic;
}

// A loop after the units it repeats (\d then \d* of \d+, a{2} then a{0,3} of a{2,5}) becomes
// one loop that must take those units first: the same choices, one item fewer to run.
bool mergeIntoUnits(LinearItem& units, const LinearItem& loop) {
  if (units.kind != LinearItem::Units || units.test != loop.test || units.operand != loop.operand ||
      units.extra != loop.extra)
    return false;
  units.kind = loop.kind;
  units.most = loop.most >= kInfinite - units.least ? kInfinite : units.least + loop.most;
  units.follow = loop.follow;
  return true;
}

}  // namespace

void planLinear(Program& program) {
  program.linear = {};
  const std::vector<int>& code = program.code;
  const int stop = static_cast<int>(code.size()) - 1;
  const StartPlan& start = program.start;
  // The opening branch to the Stop at the end, which every program has.
  if (code.size() < 3 || code[0] != OpLazybranch || code[1] != stop || code.back() != OpStop ||
      start.entry != 2)
    return;
  LinearPlan plan;
  std::vector<int> openMarks;  // per group not yet closed, the item it begins at
  int boundary = -1;           // the item index the last mark or capture stands before
  for (int at = 2; at < stop;) {
    Read read = readOpcode(code.data() + at);
    if (read.width == 0) return;
    const int next = static_cast<int>(plan.items.size());
    // The units the start scan has matched are item 0, and a run goes on at item 1.
    if (at == start.afterPrefix && start.prefixUnits > 0 && next != 1) return;
    switch (read.what) {
      case Read::Mark:
        openMarks.push_back(next);
        boundary = next;
        break;
      case Read::Capture:
        if (openMarks.empty() || read.item.operand < 0 || read.item.operand >= program.slotCount) return;
        plan.captures.push_back({read.item.operand, openMarks.back(), next});
        openMarks.pop_back();
        boundary = next;
        break;
      case Read::Memo:
        break;
      case Read::Item: {
        LinearItem& item = read.item;
        item.code = at;
        cheapenTest(program.sets, item);
        if (item.kind == LinearItem::Row) {
          item.operand = static_cast<int>(plan.rowTests.size());
          addRowTests(program.sets, code.data() + at, plan.rowTests);
        }
        if ((item.kind == LinearItem::Greedy || item.kind == LinearItem::Lazy) &&
            !program.loopFollow.empty())
          item.follow = program.loopFollow[static_cast<std::size_t>(at)];
        const bool mayMerge = next > 0 && boundary != next && at != start.afterPrefix;
        if (!(isLoop(item.kind) && mayMerge && mergeIntoUnits(plan.items.back(), item)))
          plan.items.push_back(item);
        break;
      }
    }
    at += read.width;
  }
  if (!openMarks.empty()) return;
  // Each slot's first capture, which a match counts from zero; every slot has one, as every
  // group of a row is on the way of each match.
  std::vector<char> seen(static_cast<std::size_t>(program.slotCount), 0);
  for (LinearCapture& group : plan.captures) {
    char& slotSeen = seen[static_cast<std::size_t>(group.slot)];
    group.first = slotSeen == 0;
    slotSeen = 1;
  }
  if (std::find(seen.begin(), seen.end(), 0) != seen.end()) return;
  plan.itemCount = static_cast<int>(plan.items.size());
  plan.usable = true;
  program.linear = std::move(plan);
}

}  // namespace tolbrisk::regex
