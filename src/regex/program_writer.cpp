// The writer: reduced tree in, Program out. A walk on an explicit stack visits each interior
// node before and after each child and emits the code of that moment; jumps to code not yet
// written are patched when their target is reached.
#include "find_analysis.h"
#include "memo_points.h"
#include "program.h"
#include "tolbrisk/regex/dotnet_regex.h"

namespace tolbrisk::regex {
namespace {

struct Writer {
  Program program;
  std::vector<int>& pending;  // positions of jumps to patch, and loop starts
  const Tree& tree;
  const std::vector<WalkStep>& path;  // the walk from the root to the node being written
  bool memoAllowed;
  int unitLoopAt = -1;  // where emitLeaf wrote the loop opcode of a unit loop, if it did

  int here() const { return static_cast<int>(program.code.size()); }
  void emit(int op) { program.code.push_back(op); }
  void emit(int op, int a) {
    program.code.push_back(op);
    program.code.push_back(a);
  }
  void emit(int op, int a, int b) {
    program.code.push_back(op);
    program.code.push_back(a);
    program.code.push_back(b);
  }
  void emit(int op, int a, int b, int c) {
    emit(op, a, b);
    program.code.push_back(c);
  }
  void patch(int at, int target) { program.code[static_cast<std::size_t>(at) + 1] = target; }
  int popPending() {
    int value = pending.back();
    pending.pop_back();
    return value;
  }
  // OpMemo where memo_points.h finds the code ahead depends on the position alone.
  void emitMemoPoint() {
    if (!memoAllowed) return;
    std::optional<MemoPoint> point = memoPointAt(tree, path);
    if (!point) return;
    emit(OpMemo, static_cast<int>(program.memoPoints.size()));
    program.memoPoints.push_back(*point);
  }
  int slot(int number) const {
    if (number < 0) return -1;
    return slotOfNumber(program.captures, number);
  }
};

int directionBit(const Node& node) {
  return (node.options & kRightToLeft) != 0 ? OpRightToLeft : 0;
}

void emitLoopOf(Writer& w, const Node& node, int rep, int loop, int operand) {
  int bits = directionBit(node);
  if (node.min > 0) w.emit(rep | bits, operand, node.min);
  if (node.max > node.min) {
    w.unitLoopAt = w.here();
    w.emit(loop | bits, operand, node.max == kInfinite ? kInfinite : node.max - node.min);
    // Giving back or taking one more unit comes back here, once per position.
    if (loop != OpOneloopatomic && loop != OpNotoneloopatomic && loop != OpSetloopatomic) w.emitMemoPoint();
  }
}

void emitLeaf(Writer& w, const Node& node) {
  int bits = directionBit(node);
  switch (node.kind) {
    case NodeKind::One:
      w.emit(OpOne | bits, node.ch);
      break;
    case NodeKind::Notone:
      w.emit(OpNotone | bits, node.ch);
      break;
    case NodeKind::Set:
      w.emit(OpSet | bits, node.set);
      break;
    case NodeKind::Multi:
      w.emit(OpMulti | bits, static_cast<int>(w.program.text.size()), static_cast<int>(node.str.size()));
      w.program.text += node.str;
      break;
    case NodeKind::Oneloop:
      emitLoopOf(w, node, OpOnerep, OpOneloop, node.ch);
      break;
    case NodeKind::Notoneloop:
      emitLoopOf(w, node, OpNotonerep, OpNotoneloop, node.ch);
      break;
    case NodeKind::Setloop:
      emitLoopOf(w, node, OpSetrep, OpSetloop, node.set);
      break;
    case NodeKind::Onelazy:
      emitLoopOf(w, node, OpOnerep, OpOnelazy, node.ch);
      break;
    case NodeKind::Notonelazy:
      emitLoopOf(w, node, OpNotonerep, OpNotonelazy, node.ch);
      break;
    case NodeKind::Setlazy:
      emitLoopOf(w, node, OpSetrep, OpSetlazy, node.set);
      break;
    case NodeKind::Oneloopatomic:
      emitLoopOf(w, node, OpOnerep, OpOneloopatomic, node.ch);
      break;
    case NodeKind::Notoneloopatomic:
      emitLoopOf(w, node, OpNotonerep, OpNotoneloopatomic, node.ch);
      break;
    case NodeKind::Setloopatomic:
      emitLoopOf(w, node, OpSetrep, OpSetloopatomic, node.set);
      break;
    case NodeKind::Backreference:
      w.emit(OpRef | bits | ((node.options & IgnoreCase) != 0 ? OpCaseInsensitive : 0), w.slot(node.group));
      break;
    case NodeKind::Bol:
      w.emit(OpBol);
      break;
    case NodeKind::Eol:
      w.emit(OpEol);
      break;
    case NodeKind::Boundary:
      w.emit(OpBoundary);
      break;
    case NodeKind::NonBoundary:
      w.emit(OpNonBoundary);
      break;
    case NodeKind::Beginning:
      w.emit(OpBeginning);
      break;
    case NodeKind::Start:
      w.emit(OpStart);
      break;
    case NodeKind::EndZ:
      w.emit(OpEndZ);
      break;
    case NodeKind::End:
      w.emit(OpEnd);
      break;
    case NodeKind::Nothing:
      w.emit(OpNothing);
      break;
    default:
      break;  // Empty
  }
}

// A lookaround of one unit, such as (?<!\d) or (?=\.), tests that unit in place, without the
// frames a lookaround of anything else needs. False when the node is no such lookaround.
bool emitUnitLookaround(Writer& w, const Tree& tree, const Node& node) {
  if (node.kind != NodeKind::PositiveLookaround && node.kind != NodeKind::NegativeLookaround) return false;
  const Node& unit = nodeOf(tree, node.children.front());
  int negated = node.kind == NodeKind::NegativeLookaround ? 1 : 0;
  int bits = directionBit(unit);
  switch (unit.kind) {
    case NodeKind::One:
      w.emit(OpLookunit | bits, OpOne, unit.ch, negated);
      return true;
    case NodeKind::Notone:
      w.emit(OpLookunit | bits, OpNotone, unit.ch, negated);
      return true;
    case NodeKind::Set:
      w.emit(OpLookunit | bits, OpSet, unit.set, negated);
      return true;
    default:
      return false;
  }
}

// Left-to-right units in a row, from children[index] on: One, Set and the units of Multi.
bool isRunUnit(const Node& node) {
  return (node.kind == NodeKind::One || node.kind == NodeKind::Set || node.kind == NodeKind::Multi) &&
         (node.options & kRightToLeft) == 0;
}

// Two or more units in a row of a sequence are one opcode, tested in one step: under IgnoreCase
// a literal is a row of sets, one per letter. Returns how many children it took, or 0.
std::size_t emitUnitRun(Writer& w, const Tree& tree, const Node& sequence, std::size_t index) {
  auto child = [&](std::size_t i) -> const Node& { return nodeOf(tree, sequence.children[i]); };
  std::size_t last = index;
  while (last < sequence.children.size() && isRunUnit(child(last))) ++last;
  if (last - index < 2) return 0;
  w.emit(OpSetrun, 0);
  const int countAt = w.here() - 1;
  for (std::size_t i = index; i < last; ++i) {
    const Node& unit = child(i);
    if (unit.kind == NodeKind::Set)
      w.program.code.push_back(unit.set);
    else if (unit.kind == NodeKind::One)
      w.program.code.push_back(-1 - unit.ch);
    else
      for (char16_t c : unit.str) w.program.code.push_back(-1 - c);
  }
  w.program.code[static_cast<std::size_t>(countAt)] = w.here() - countAt - 1;
  return last - index;
}

void beforeChild(Writer& w, const Node& node, std::size_t index) {
  switch (node.kind) {
    case NodeKind::Alternate:
      if (index + 1 < node.children.size()) {
        w.pending.push_back(w.here());
        w.emit(OpLazybranch, 0);
      }
      break;
    case NodeKind::BackreferenceConditional:
      if (index == 0) {
        w.emit(OpSetjump);
        w.pending.push_back(w.here());
        w.emit(OpLazybranch, 0);
        w.emit(OpTestref, w.slot(node.group));
        w.emit(OpForejump);
      }
      break;
    case NodeKind::ExpressionConditional:
      if (index == 0) {
        w.emit(OpSetjump);
        w.emit(OpSetmark);
        w.pending.push_back(w.here());
        w.emit(OpLazybranch, 0);
      }
      break;
    case NodeKind::Loop:
    case NodeKind::Lazyloop:
      if (isCountedLoop(node))
        w.emit(node.min == 0 ? OpNullcount : OpSetcount, node.min == 0 ? 0 : 1 - node.min);
      else
        w.emit(node.min == 0 ? OpNullmark : OpSetmark);
      if (node.min == 0) {
        w.pending.push_back(w.here());
        w.emit(OpGoto, 0);
      }
      w.pending.push_back(w.here());  // the body starts here: each iteration comes back
      w.emitMemoPoint();
      break;
    case NodeKind::Capture:
      w.emit(OpSetmark);
      break;
    case NodeKind::PositiveLookaround:
      w.emit(OpSetjump);
      w.emit(OpSetmark);
      break;
    case NodeKind::NegativeLookaround:
      w.emit(OpSetjump);
      w.pending.push_back(w.here());
      w.emit(OpLazybranch, 0);
      break;
    case NodeKind::Atomic:
      w.emit(OpSetjump);
      break;
    default:
      break;
  }
}

void afterChild(Writer& w, const Node& node, std::size_t index) {
  switch (node.kind) {
    case NodeKind::Alternate:
      if (index + 1 < node.children.size()) {
        int branch = w.popPending();
        w.pending.push_back(w.here());
        w.emit(OpGoto, 0);
        w.patch(branch, w.here());
      } else {
        for (std::size_t i = 0; i < index; ++i) w.patch(w.popPending(), w.here());
      }
      break;
    case NodeKind::BackreferenceConditional:
      if (index == 0) {
        int branch = w.popPending();
        w.pending.push_back(w.here());
        w.emit(OpGoto, 0);
        w.patch(branch, w.here());
        w.emit(OpForejump);
        if (node.children.size() <= 1) w.patch(w.popPending(), w.here());
      } else {
        w.patch(w.popPending(), w.here());
      }
      break;
    case NodeKind::ExpressionConditional:
      if (index == 0) {
        w.emit(OpGetmark);
        w.emit(OpForejump);
      } else if (index == 1) {
        int branch = w.popPending();
        w.pending.push_back(w.here());
        w.emit(OpGoto, 0);
        w.patch(branch, w.here());
        w.emit(OpGetmark);
        w.emit(OpForejump);
        if (node.children.size() <= 2) w.patch(w.popPending(), w.here());
      } else {
        w.patch(w.popPending(), w.here());
      }
      break;
    case NodeKind::Loop:
    case NodeKind::Lazyloop: {
      int jumpHere = w.here();
      int lazy = node.kind == NodeKind::Lazyloop ? 1 : 0;
      int bodyStart = w.popPending();
      if (isCountedLoop(node))
        w.emit(OpBranchcount + lazy, bodyStart, node.max == kInfinite ? kInfinite : node.max - node.min);
      else
        w.emit(OpBranchmark + lazy, bodyStart);
      if (node.min == 0) w.patch(w.popPending(), jumpHere);
      break;
    }
    case NodeKind::Capture:
      w.emit(OpCapturemark, w.slot(node.group), w.slot(node.balancedGroup));
      break;
    case NodeKind::PositiveLookaround:
      w.emit(OpGetmark);
      w.emit(OpForejump);
      break;
    case NodeKind::NegativeLookaround:
      w.emit(OpBackjump);
      w.patch(w.popPending(), w.here());
      w.emit(OpForejump);
      break;
    case NodeKind::Atomic:
      w.emit(OpForejump);
      break;
    default:
      break;
  }
}

}  // namespace

Program writeProgram(Tree& tree) {
  const bool memoAllowed = measureForMemo(tree);
  // Pooled into the tree's sets before they are copied.
  std::vector<int> guard = guardSets(tree);
  std::vector<std::pair<int, int>> loopFollow;  // code position, set
  Writer w{{}, tree.work, tree, tree.walk, memoAllowed};
  w.pending.clear();
  w.program.code.reserve(static_cast<std::size_t>(tree.nodeCount) * 3 + 4);
  w.program.captures = tree.captures;
  w.program.sets = tree.sets;  // copied at its size; the tree keeps its room for the next pattern
  w.program.slotCount = w.program.captures.count;
  w.program.options = tree.options;

  // A failed attempt backtracks into this first branch, which ends the run without a match.
  w.emit(OpLazybranch, 0);

  walkTree(tree, [&](WalkStep& top) {
    const Node& node = nodeOf(tree, top.node);
    if (node.children.empty()) {
      w.unitLoopAt = -1;
      emitLeaf(w, node);
      int set = guard[static_cast<std::size_t>(top.node)];
      if (set >= 0 && w.unitLoopAt >= 0) loopFollow.emplace_back(w.unitLoopAt, set);
      return -1;
    }
    if (top.next == 0 && emitUnitLookaround(w, tree, node)) return -1;
    // A lookahead whose first unit is not there fails at once, before its frames are made.
    if (top.next == 0 && node.kind == NodeKind::PositiveLookaround &&
        guard[static_cast<std::size_t>(top.node)] >= 0)
      w.emit(OpLookunit, OpSet, guard[static_cast<std::size_t>(top.node)], 0);
    if (top.next > 0) afterChild(w, node, top.next - 1);
    // Runs of units in a concatenation are written at once, each as if it were one child.
    while (node.kind == NodeKind::Concatenate && top.next < node.children.size()) {
      const std::size_t taken = emitUnitRun(w, tree, node, top.next);
      if (taken == 0) break;
      top.next += taken;
      afterChild(w, node, top.next - 1);
    }
    if (top.next < node.children.size()) {
      std::size_t index = top.next++;
      beforeChild(w, node, index);
      return node.children[index];
    }
    return -1;
  });

  w.patch(0, w.here());
  w.emit(OpStop);
  if (!loopFollow.empty()) {
    w.program.loopFollow.assign(w.program.code.size(), -1);
    for (auto [at, set] : loopFollow) w.program.loopFollow[static_cast<std::size_t>(at)] = set;
  }
  return std::move(w.program);
}

}  // namespace tolbrisk::regex
