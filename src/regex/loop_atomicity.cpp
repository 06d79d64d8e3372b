// Automatic atomicity; see loop_atomicity.h. A walk from the root on an explicit stack carries,
// for each node, what must match right after it: a node, the end (nothing can backtrack into
// it any more), or unknown. A greedy unit loop that stopped at position p and gave back to
// q < p would leave a unit it matched at q, so a follower whose first unit the loop cannot
// match fails there every time.
#include "loop_atomicity.h"

#include <algorithm>

namespace tolbrisk::regex {
namespace {

constexpr int kEnd = -1;      // nothing follows that could make giving back worthwhile
constexpr int kUnknown = -2;  // anything may follow

// The unit a node must begin with, when it must begin with one.
struct Unit {
  NodeKind kind;  // One, Notone or Set
  char16_t ch;
  int set;
};

Unit unitRepeatedBy(const Node& loop) {
  return {unitOfLoop(loop.kind), loop.ch, loop.set};
}

bool matches(const Tree& tree, const Unit& unit, char16_t c) {
  switch (unit.kind) {
    case NodeKind::One:
      return unit.ch == c;
    case NodeKind::Notone:
      return unit.ch != c;
    default:
      return contains(tree.sets, unit.set, c);
  }
}

// Does the set hold nothing but c?
bool onlyHolds(std::span<const CharRange> set, char16_t c) {
  return std::all_of(set.begin(), set.end(), [c](CharRange r) { return r.first == c && r.last == c; });
}

bool setsDisjoint(std::span<const CharRange> a, std::span<const CharRange> b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i].last < b[j].first)
      ++i;
    else if (b[j].last < a[i].first)
      ++j;
    else
      return false;
  }
  return true;
}

bool unitsDisjoint(const Tree& tree, const Unit& a, const Unit& b) {
  if (a.kind == NodeKind::One) return !matches(tree, b, a.ch);
  if (b.kind == NodeKind::One) return !matches(tree, a, b.ch);
  if (a.kind == NodeKind::Notone && b.kind == NodeKind::Notone) return false;
  if (a.kind == NodeKind::Notone) return onlyHolds(setRanges(tree.sets, b.set), a.ch);
  if (b.kind == NodeKind::Notone) return onlyHolds(setRanges(tree.sets, a.set), b.ch);
  return setsDisjoint(setRanges(tree.sets, a.set), setRanges(tree.sets, b.set));
}

// Can nothing that the follower matches begin with a unit of the loop?
bool cannotFollow(const Tree& tree, const Unit& loop, int follower) {
  while (follower >= 0) {
    const Node& node = nodeOf(tree, follower);
    if ((node.options & kRightToLeft) != 0) return false;
    if (isUnitLoop(node.kind)) {
      if (node.min == 0) return false;
      return unitsDisjoint(tree, loop, unitRepeatedBy(node));
    }
    switch (node.kind) {
      case NodeKind::One:
        return unitsDisjoint(tree, loop, {NodeKind::One, node.ch, -1});
      case NodeKind::Notone:
        return unitsDisjoint(tree, loop, {NodeKind::Notone, node.ch, -1});
      case NodeKind::Set:
        return unitsDisjoint(tree, loop, {NodeKind::Set, 0, node.set});
      case NodeKind::Multi:
        return unitsDisjoint(tree, loop, {NodeKind::One, node.str.front(), -1});
      // Where a loop gave back, a unit it matched follows, and these need \n or the end.
      case NodeKind::EndZ:
      case NodeKind::Eol:
        return !matches(tree, loop, u'\n');
      case NodeKind::End:
        return true;
      case NodeKind::Capture:
      case NodeKind::Atomic:
        follower = node.children.front();
        break;
      case NodeKind::Loop:
      case NodeKind::Lazyloop:
        if (node.min == 0) return false;
        follower = node.children.front();
        break;
      case NodeKind::Concatenate:
        if (node.children.empty()) return false;
        follower = node.children.front();
        break;
      default:
        return false;
    }
  }
  return follower == kEnd;
}

NodeKind atomicKindOf(NodeKind kind) {
  switch (kind) {
    case NodeKind::Oneloop:
      return NodeKind::Oneloopatomic;
    case NodeKind::Notoneloop:
      return NodeKind::Notoneloopatomic;
    default:
      return NodeKind::Setloopatomic;
  }
}

}  // namespace

void makeLoopsAtomic(Tree& tree) {
  struct Visit {
    int node;
    int follower;
  };
  // Pairs of (node, follower) on the tree's scratch list.
  std::vector<int>& stack = tree.work;
  stack.assign({tree.root, kEnd});
  auto push = [&](int node, int follower) {
    stack.push_back(node);
    stack.push_back(follower);
  };
  while (!stack.empty()) {
    Visit visit{stack[stack.size() - 2], stack.back()};
    stack.resize(stack.size() - 2);
    Node& node = nodeOf(tree, visit.node);
    // Right-to-left code (lookbehinds) keeps its loops as they are.
    if ((node.options & kRightToLeft) != 0) continue;
    switch (node.kind) {
      case NodeKind::Oneloop:
      case NodeKind::Notoneloop:
      case NodeKind::Setloop:
        if (cannotFollow(tree, unitRepeatedBy(node), visit.follower)) node.kind = atomicKindOf(node.kind);
        break;
      case NodeKind::Concatenate:
        for (std::size_t i = 0; i < node.children.size(); ++i) {
          int next = i + 1 < node.children.size() ? node.children[i + 1] : visit.follower;
          push(node.children[i], next);
        }
        break;
      case NodeKind::Capture:
      case NodeKind::Alternate:
        for (int child : node.children) push(child, visit.follower);
        break;
      // Their contents are never backtracked into once they have matched.
      case NodeKind::Atomic:
      case NodeKind::PositiveLookaround:
      case NodeKind::NegativeLookaround:
        push(node.children.front(), kEnd);
        break;
      default:
        for (int child : node.children) push(child, kUnknown);
        break;
    }
  }
}

}  // namespace tolbrisk::regex
