// Memo points; see memo_points.h.
#include "memo_points.h"

namespace tolbrisk::regex {
namespace {

int addLengths(int a, int b) {
  return a > kInfinite - b ? kInfinite : a + b;
}

int multiplyLengths(int a, int b) {
  long long product = static_cast<long long>(a) * b;
  return product >= kInfinite ? kInfinite : static_cast<int>(product);
}

// The fewest units the node matches, from its children's (already measured).
int minLengthOf(const Tree& tree, const Node& node) {
  auto child = [&](std::size_t i) { return tree.minLengths[static_cast<std::size_t>(node.children[i])]; };
  if (isUnitLoop(node.kind)) return node.min;
  switch (node.kind) {
    case NodeKind::One:
    case NodeKind::Notone:
    case NodeKind::Set:
      return 1;
    case NodeKind::Multi:
      return static_cast<int>(node.str.size());
    case NodeKind::Nothing:
      return kInfinite;  // never matches, so never matches empty
    case NodeKind::Alternate: {
      int fewest = kInfinite;
      for (std::size_t i = 0; i < node.children.size(); ++i) fewest = std::min(fewest, child(i));
      return fewest;
    }
    case NodeKind::Concatenate: {
      int sum = 0;
      for (std::size_t i = 0; i < node.children.size(); ++i) sum = addLengths(sum, child(i));
      return sum;
    }
    case NodeKind::Loop:
    case NodeKind::Lazyloop:
      return multiplyLengths(node.min, child(0));
    case NodeKind::Capture:
    case NodeKind::Group:
    case NodeKind::Atomic:
      return child(0);
    case NodeKind::ExpressionConditional:
      return node.children.size() == 3 ? std::min(child(1), child(2)) : 0;
    default:  // anchors, lookarounds, backreferences and their conditionals, Empty
      return 0;
  }
}

bool readsCaptures(const Node& node) {
  return node.kind == NodeKind::Backreference || node.kind == NodeKind::BackreferenceConditional ||
         (node.kind == NodeKind::Capture && node.balancedGroup != -1);
}

}  // namespace

bool measureForMemo(Tree& tree) {
  tree.minLengths.assign(static_cast<std::size_t>(tree.nodeCount), 0);
  bool allowed = true;
  walkAfterChildren(tree, [&](int index) {
    const Node& node = nodeOf(tree, index);
    if (readsCaptures(node)) allowed = false;
    tree.minLengths[static_cast<std::size_t>(index)] = minLengthOf(tree, node);
    return index;
  });
  return allowed;
}

std::optional<MemoPoint> memoPointAt(const Tree& tree, std::span<const WalkStep> path) {
  const Node& self = nodeOf(tree, path.back().node);
  const bool bodyStart = self.kind == NodeKind::Loop || self.kind == NodeKind::Lazyloop;
  // A body that must consume moves on before any loop around it reads its mark.
  const bool bodyConsumes =
      bodyStart && tree.minLengths[static_cast<std::size_t>(self.children.front())] > 0;
  MemoPoint point;
  int depth = 0;  // group-stack entries pushed inside the counted loop found, if any
  bool counted = false;
  auto enterLoop = [&](const Node& loop) {
    if (!isCountedLoop(loop)) {
      if (!counted) depth += 1;  // its iteration mark
      return true;
    }
    if (counted) return false;  // a second count would have to be part of the key too
    counted = true;
    point.countDepth = depth;  // the count sits on top of its mark
    point.countBase = loop.min == 0 ? 0 : 1 - loop.min;
    point.countRange = loop.max == kInfinite ? kInfinite : loop.max - loop.min - point.countBase + 1;
    return true;
  };
  if (bodyStart && !enterLoop(self)) return std::nullopt;
  for (std::size_t i = path.size() - 1; i-- > 0;) {
    const Node& around = nodeOf(tree, path[i].node);
    switch (around.kind) {
      case NodeKind::Atomic:
      case NodeKind::PositiveLookaround:
      case NodeKind::NegativeLookaround:
      case NodeKind::BackreferenceConditional:
        return std::nullopt;
      case NodeKind::ExpressionConditional:
        if (path[i].next == 1) return std::nullopt;  // inside the test
        break;
      case NodeKind::Capture:
        if (!counted) depth += 1;  // its start mark
        break;
      case NodeKind::Loop:
      case NodeKind::Lazyloop:
        if (!bodyConsumes && tree.minLengths[static_cast<std::size_t>(around.children.front())] == 0)
          return std::nullopt;
        if (!enterLoop(around)) return std::nullopt;
        break;
      default:
        break;
    }
  }
  return point;
}

}  // namespace tolbrisk::regex
