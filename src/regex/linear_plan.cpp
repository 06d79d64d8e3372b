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

// A lookaround of one unit, either way: its unit opcode's kind lines up as in unitRead.
Read lookRead(const int* pc) {
  Read read = unitRead(LinearItem::Look, OpOnerep + (pc[1] - OpOne), pc + 1, 0, 0, 4);
  read.item.negated = pc[3] != 0;
  read.item.behind = (*pc & OpRightToLeft) != 0;
  return read;
}

Read readOpcode(const int* pc) {
  const int base = *pc & OpCodeMask;
  if (base == OpLookunit) return lookRead(pc);
  if ((*pc & OpRightToLeft) != 0) return {};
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
  units.followTest = loop.followTest;
  return true;
}

// The reading of a row's opcodes into a plan: the groups open, where the last group edge
// stands, and the lookahead being read.
struct RowReader {
  const Program& program;
  LinearPlan& plan;
  std::vector<int> openMarks;  // per group not yet closed, the item it begins at
  int boundary = -1;           // the item index the last mark, capture or lookahead stands before
  int ahead = -1;              // the Ahead item whose row is being read, or -1
  int aheadEnd = -1;           // a negative lookahead's Backjump, where its row ends
};

int itemCount(const RowReader& reader) {
  return static_cast<int>(reader.plan.items.size());
}

// At a Setjump: a lookahead of a row opens (Setjump Setmark, or Setjump Lazybranch for a
// negative one). Atomic groups, conditionals and lookaheads within lookaheads are no rows.
// Returns the opcode after its opening, or 0.
int openAhead(RowReader& reader, int at) {
  const std::vector<int>& code = reader.program.code;
  if (reader.ahead >= 0) return 0;
  LinearItem item;
  item.kind = LinearItem::Ahead;
  item.code = at;
  reader.ahead = itemCount(reader);
  reader.boundary = reader.ahead + 1;
  const int next = code[static_cast<std::size_t>(at) + 1];
  if (next == OpSetmark) {
    reader.aheadEnd = -1;
    reader.plan.items.push_back(item);
    return at + 2;
  }
  if (next != OpLazybranch) return 0;
  reader.aheadEnd = code[static_cast<std::size_t>(at) + 2] - 1;
  item.negated = true;
  reader.plan.items.push_back(item);
  return at + 3;
}

// Whether the row of the lookahead at ahead, its greedy loops made lazy, is a loop from none
// of units but one, then one unit: a scan for the first of the two answers it, as the row
// makes no group and only whether some count of the loop matches counts.
bool isScanAhead(const std::vector<LinearItem>& items, int ahead) {
  if (items.size() != static_cast<std::size_t>(ahead) + 3) return false;
  const LinearItem& loop = items[static_cast<std::size_t>(ahead) + 1];
  const LinearItem& unit = items[static_cast<std::size_t>(ahead) + 2];
  return loop.kind == LinearItem::Lazy && loop.least == 0 && loop.test == LinearItem::Notone &&
         unit.kind == LinearItem::Units && unit.least == 1 && unit.test == LinearItem::One;
}

// Where the lookahead being read closes (Getmark Forejump, or a negative one's Backjump
// Forejump), the opcode after it; 0 if it does not close at this one.
int closeAhead(RowReader& reader, int at) {
  const int* pc = reader.program.code.data() + at;
  const bool closes = reader.aheadEnd < 0
                          ? pc[0] == OpGetmark && pc[1] == OpForejump
                          : at == reader.aheadEnd && pc[0] == OpBackjump && pc[1] == OpForejump;
  if (!closes) return 0;
  std::vector<LinearItem>& items = reader.plan.items;
  LinearItem& item = items[static_cast<std::size_t>(reader.ahead)];
  item.least = item.most = itemCount(reader) - reader.ahead - 1;
  // A lookahead's row makes no group and leaves no choice behind: only whether some choice
  // of its loops' counts matches counts, not which it tries first. A greedy loop then takes
  // the fewest units first, as (?=.*\.) need look only as far as the next dot, not the last.
  for (auto body = items.begin() + reader.ahead + 1; body != items.end(); ++body)
    if (body->kind == LinearItem::Greedy) body->kind = LinearItem::Lazy;
  if (isScanAhead(items, reader.ahead)) {
    // One item in place of the three, which a search runs with no row of its own.
    const LinearItem& loop = items[static_cast<std::size_t>(reader.ahead) + 1];
    item.kind = LinearItem::Scan;
    item.extra = loop.operand;
    item.most = loop.most;
    item.operand = items.back().operand;
    item.least = 0;
    items.resize(static_cast<std::size_t>(reader.ahead) + 1);
  }
  reader.ahead = -1;
  reader.boundary = itemCount(reader);
  return at + 2;
}

// An item read at code position at, added to the plan, or merged into the units before it.
void addItem(RowReader& reader, LinearItem item, int at) {
  const Program& program = reader.program;
  LinearPlan& plan = reader.plan;
  const int next = itemCount(reader);
  item.code = at;
  cheapenTest(program.sets, item);
  if (item.kind == LinearItem::Row) {
    item.operand = static_cast<int>(plan.rowTests.size());
    addRowTests(program.sets, program.code.data() + at, plan.rowTests);
  }
  if ((item.kind == LinearItem::Greedy || item.kind == LinearItem::Lazy) && !program.loopFollow.empty())
    item.follow = program.loopFollow[static_cast<std::size_t>(at)];
  if (item.follow >= 0) item.followTest = unitTestOf(program.sets, item.follow);
  const bool mayMerge = next > 0 && reader.boundary != next && at != program.start.afterPrefix;
  if (!(isLoop(item.kind) && mayMerge && mergeIntoUnits(plan.items.back(), item)))
    plan.items.push_back(item);
}

// One opcode at at, or a lookahead's opening or closing: the position after it, or 0 where
// the code is no row.
int readStep(RowReader& reader, int at) {
  const int* pc = reader.program.code.data() + at;
  if (reader.ahead >= 0) {
    if (const int after = closeAhead(reader, at)) return after;
    if (reader.aheadEnd >= 0 && at > reader.aheadEnd) return 0;
  }
  if (*pc == OpSetjump) return openAhead(reader, at);
  const Read read = readOpcode(pc);
  if (read.width == 0) return 0;
  const int next = itemCount(reader);
  const StartPlan& start = reader.program.start;
  // The units the start scan has matched are item 0, and a run goes on at item 1.
  if (at == start.afterPrefix && start.prefixUnits > 0 && next != 1) return 0;
  // A lookahead's row makes no group: its captures would have to be undone with it.
  if (reader.ahead >= 0 && (read.what == Read::Mark || read.what == Read::Capture)) return 0;
  switch (read.what) {
    case Read::Mark:
      reader.openMarks.push_back(next);
      reader.boundary = next;
      break;
    case Read::Capture:
      if (reader.openMarks.empty() || read.item.operand < 0 ||
          read.item.operand >= reader.program.slotCount)
        return 0;
      reader.plan.captures.push_back({read.item.operand, reader.openMarks.back(), next});
      reader.openMarks.pop_back();
      reader.boundary = next;
      break;
    case Read::Memo:
      break;
    case Read::Item:
      addItem(reader, read.item, at);
      break;
  }
  return at + read.width;
}

// The opcodes [from, to) as items of the plan: false where they are no row.
bool readRow(RowReader& reader, int from, int to) {
  for (int at = from; at < to;) {
    at = readStep(reader, at);
    if (at == 0) return false;
  }
  return reader.ahead < 0 && reader.openMarks.empty();
}

// A program that is an alternation of rows and no group but the match's: Setmark, then per
// alternative but the last a Lazybranch to the next and a Goto after it to the capture of group
// 0 before the Stop. The alternatives' first items go into plan.alternatives.
bool readAlternatives(LinearPlan& plan, const Program& program, int stop) {
  RowReader reader{program, plan, {}, -1, -1, -1};
  const std::vector<int>& code = program.code;
  const int capture = stop - 3;
  if (capture < 4 || reader.program.slotCount != 1 || reader.program.start.prefixUnits > 0 ||
      code[2] != OpSetmark || code[3] != OpLazybranch ||
      code[static_cast<std::size_t>(capture)] != OpCapturemark ||
      code[static_cast<std::size_t>(capture) + 1] != 0)
    return false;
  int at = 3;
  while (code[static_cast<std::size_t>(at)] == OpLazybranch) {
    const int next = code[static_cast<std::size_t>(at) + 1];
    if (next <= at || next > capture || code[static_cast<std::size_t>(next) - 2] != OpGoto ||
        code[static_cast<std::size_t>(next) - 1] != capture)
      return false;
    reader.plan.alternatives.push_back(itemCount(reader));
    reader.boundary = itemCount(reader);
    if (!readRow(reader, at + 2, next - 2)) return false;
    at = next;
  }
  reader.plan.alternatives.push_back(itemCount(reader));
  reader.boundary = itemCount(reader);
  if (!readRow(reader, at, capture)) return false;
  reader.plan.captures.push_back({0, 0, itemCount(reader)});
  return true;
}

// The alternatives, from the first on, that begin with OpBeginning, of an alternation.
int countBeginningAlternatives(const LinearPlan& plan) {
  const std::size_t count = plan.alternatives.size() - 1;
  std::size_t k = 0;
  while (count > 1 && k < count && plan.alternatives[k] < plan.alternatives[k + 1]) {
    const LinearItem& head = plan.items[static_cast<std::size_t>(plan.alternatives[k])];
    if (head.kind != LinearItem::Anchor || head.operand != OpBeginning) break;
    ++k;
  }
  return static_cast<int>(k);
}

// Where the alternatives past the beginning are one that begins with a loop of a set with a
// known follower, that loop's set and the follower's.
void planPastBeginning(const Program& program, LinearPlan& plan) {
  const int count = static_cast<int>(plan.alternatives.size()) - 1;
  if (count < 2 || plan.beginningAlternatives != count - 1) return;
  const int head = plan.alternatives[static_cast<std::size_t>(count) - 1];
  if (head >= plan.itemCount) return;
  const LinearItem& loop = plan.items[static_cast<std::size_t>(head)];
  // The loop's opcode, or that of the units it must take first: its set, where it tests one.
  const int* pc = program.code.data() + loop.code;
  if ((loop.kind != LinearItem::Greedy && loop.kind != LinearItem::Lazy) || loop.follow < 0 ||
      unitKind(*pc) != 2)
    return;
  plan.pastLoopSet = pc[1];
  plan.pastFollowSet = loop.follow;
}

}  // namespace

void planLinear(Program& program) {
  program.linear = {};
  const std::vector<int>& code = program.code;
  const int stop = static_cast<int>(code.size()) - 1;
  // The opening branch to the Stop at the end, which every program has.
  if (code.size() < 3 || code[0] != OpLazybranch || code[1] != stop || code.back() != OpStop ||
      program.start.entry != 2)
    return;
  LinearPlan plan;
  if (!readAlternatives(plan, program, stop)) {
    plan = {};
    RowReader reader{program, plan, {}, -1, -1, -1};
    if (!readRow(reader, 2, stop)) return;
    plan.alternatives.push_back(0);
  }
  plan.itemCount = static_cast<int>(plan.items.size());
  plan.alternatives.push_back(plan.itemCount);
  plan.beginningAlternatives = countBeginningAlternatives(plan);
  plan.rich = plan.alternatives.size() > 2 ||
              std::any_of(plan.items.begin(), plan.items.end(),
                          [](const LinearItem& item) { return item.kind >= LinearItem::Ahead; });
  planPastBeginning(program, plan);
  // Each slot's first capture, which a match counts from zero; every slot has one, as every
  // group of a row is on the way of each match.
  std::vector<char> seen(static_cast<std::size_t>(program.slotCount), 0);
  for (LinearCapture& group : plan.captures) {
    char& slotSeen = seen[static_cast<std::size_t>(group.slot)];
    group.first = slotSeen == 0;
    slotSeen = 1;
  }
  if (std::find(seen.begin(), seen.end(), 0) != seen.end()) return;
  plan.usable = true;
  program.linear = std::move(plan);
}

}  // namespace tolbrisk::regex
