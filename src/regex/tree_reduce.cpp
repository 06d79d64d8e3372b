// Tree reductions; see tree_reduce.h. One post-order walk on an explicit stack: each node is
// reduced after its children, and its parent's child index is replaced by the result.
#include "tree_reduce.h"

namespace tolbrisk::regex {
namespace {

NodeKind loopKindOf(NodeKind unit, bool lazy) {
  switch (unit) {
    case NodeKind::One:
      return lazy ? NodeKind::Onelazy : NodeKind::Oneloop;
    case NodeKind::Notone:
      return lazy ? NodeKind::Notonelazy : NodeKind::Notoneloop;
    default:
      return lazy ? NodeKind::Setlazy : NodeKind::Setloop;
  }
}

bool isLazyUnitLoop(NodeKind kind) {
  return kind == NodeKind::Onelazy || kind == NodeKind::Notonelazy || kind == NodeKind::Setlazy;
}

int addCounts(int a, int b) {
  return a == kInfinite || b == kInfinite || a > kInfinite - b ? kInfinite : a + b;
}

int multiplyCounts(int a, int b) {
  if (a == kInfinite || b == kInfinite) return kInfinite;
  long long product = static_cast<long long>(a) * b;
  return product >= kInfinite ? kInfinite : static_cast<int>(product);
}

bool sameUnit(const Node& a, const Node& b) {
  if (a.options != b.options) return false;
  // The pool keeps one index per distinct set, so equal sets have equal indexes.
  if (a.set >= 0 || b.set >= 0) return a.set == b.set;
  return a.ch == b.ch;
}

// The unit and counts of a unit loop, or of a single unit as a loop of one.
bool asUnitLoop(const Node& node, NodeKind& unit, bool& lazy, int& m, int& n) {
  if (isUnitLoop(node.kind)) {
    unit = unitOfLoop(node.kind);
    lazy = isLazyUnitLoop(node.kind);
    m = node.min;
    n = node.max;
    return true;
  }
  if (isOneUnitLeaf(node.kind)) {
    unit = node.kind;
    lazy = false;
    m = n = 1;
    return true;
  }
  return false;
}

// x+x+ is x{2,}, x*x is x+: adjacent loops of one unit, at least one of them a loop, match
// the same texts in the same order as one loop, and make backtracking linear.
bool mergeAdjacentLoops(Tree& tree, int prevIndex, int curIndex, int& merged) {
  const Node& prev = nodeOf(tree, prevIndex);
  const Node& cur = nodeOf(tree, curIndex);
  if (!isUnitLoop(prev.kind) && !isUnitLoop(cur.kind)) return false;
  NodeKind unitA, unitB;
  bool lazyA, lazyB;
  int mA, nA, mB, nB;
  if (!asUnitLoop(prev, unitA, lazyA, mA, nA) || !asUnitLoop(cur, unitB, lazyB, mB, nB)) return false;
  if (unitA != unitB || !sameUnit(prev, cur)) return false;
  bool lazy = isUnitLoop(prev.kind) ? lazyA : lazyB;
  if (isUnitLoop(prev.kind) && isUnitLoop(cur.kind) && lazyA != lazyB) return false;
  NodeKind kind = loopKindOf(unitA, lazy);
  int m = addCounts(mA, mB);
  int n = addCounts(nA, nB);
  merged = copyNode(tree, isUnitLoop(prev.kind) ? prevIndex : curIndex);
  Node& loop = nodeOf(tree, merged);
  loop.kind = kind;
  loop.min = m;
  loop.max = n;
  return true;
}

bool isLiteral(const Node& node) {
  return node.kind == NodeKind::One || node.kind == NodeKind::Multi;
}

// Adds the literal `tail` to the Multi `multi`, before it when they match right to left.
void appendLiteral(Tree& tree, int multi, int tail) {
  const Node& cur = nodeOf(tree, tail);
  std::u16string& text = nodeOf(tree, multi).str;
  bool rtl = (cur.options & kRightToLeft) != 0;
  if (cur.kind == NodeKind::One) {
    if (rtl)
      text.insert(text.begin(), cur.ch);
    else
      text.push_back(cur.ch);
  } else {
    if (rtl)
      text.insert(0, cur.str);
    else
      text.append(cur.str);
  }
}

int reduceConcatenation(Tree& tree, int index) {
  // Flattened into the scratch list first: making nodes below may move the node array.
  std::vector<int>& list = tree.work;
  list.clear();
  const unsigned direction = nodeOf(tree, index).options & kRightToLeft;
  for (int child : nodeOf(tree, index).children) {
    const Node& c = nodeOf(tree, child);
    if (c.kind == NodeKind::Empty) continue;
    if (c.kind == NodeKind::Concatenate && (c.options & kRightToLeft) == direction) {
      list.insert(list.end(), c.children.begin(), c.children.end());
    } else {
      list.push_back(child);
    }
  }
  // Merged in place: list[0, out) is the result so far.
  std::size_t out = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    int child = list[i];
    int loop = -1;
    if (out > 0 && mergeAdjacentLoops(tree, list[out - 1], child, loop)) {
      list[out - 1] = loop;
      continue;
    }
    // Adjacent literals of one direction become one Multi, in text order.
    if (out > 0) {
      const Node& prev = nodeOf(tree, list[out - 1]);
      const Node& cur = nodeOf(tree, child);
      if (isLiteral(prev) && isLiteral(cur) && prev.options == cur.options) {
        if (prev.kind == NodeKind::One) {
          int first = list[out - 1];
          int multi = addNode(tree, NodeKind::Multi, nodeOf(tree, child).options);
          nodeOf(tree, multi).str.assign(1, nodeOf(tree, first).ch);
          list[out - 1] = multi;
        }
        // A Multi here has this concatenation as its only parent, so it can grow in place.
        appendLiteral(tree, list[out - 1], child);
        continue;
      }
    }
    list[out++] = child;
  }
  if (out == 0) return addNode(tree, NodeKind::Empty, nodeOf(tree, index).options);
  if (out == 1) return list.front();
  nodeOf(tree, index).children.assign(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(out));
  return index;
}

int reduceLoop(Tree& tree, int index) {
  Node& node = nodeOf(tree, index);
  const Node& child = nodeOf(tree, node.children.front());
  if (child.kind == NodeKind::Empty || child.kind == NodeKind::Nothing) {
    // An empty body matches empty however often it runs; Nothing only for zero runs.
    if (child.kind == NodeKind::Empty || node.min == 0) return addNode(tree, NodeKind::Empty, node.options);
    return node.children.front();
  }
  // (?:a+)+ is a+ and (?:x{2,})+ is x{2,}: a loop of a unit loop is one unit loop when every
  // count the product allows can be made, as .NET reduces it.
  bool lazy = node.kind == NodeKind::Lazyloop;
  if (isUnitLoop(child.kind) && isLazyUnitLoop(child.kind) == lazy &&
      (child.options & kRightToLeft) == (node.options & kRightToLeft) &&
      !((node.min == 0 && child.min > 1) || child.max < multiplyCounts(child.min, 2))) {
    int m = multiplyCounts(node.min, child.min);
    int n = multiplyCounts(node.max, child.max);
    int loop = copyNode(tree, node.children.front());
    nodeOf(tree, loop).min = m;
    nodeOf(tree, loop).max = n;
    return loop;
  }
  if (isOneUnitLeaf(child.kind) && (child.options & kRightToLeft) == (node.options & kRightToLeft)) {
    NodeKind kind = loopKindOf(child.kind, lazy);
    int m = node.min;
    int n = node.max;
    int loop = copyNode(tree, node.children.front());
    Node& made = nodeOf(tree, loop);
    made.kind = kind;
    made.min = m;
    made.max = n;
    return loop;
  }
  return index;
}

int reduceNode(Tree& tree, int index) {
  Node& node = nodeOf(tree, index);
  switch (node.kind) {
    case NodeKind::Group:
      return node.children.front();
    case NodeKind::Alternate:
      return node.children.size() == 1 ? node.children.front() : index;
    case NodeKind::Concatenate:
      return reduceConcatenation(tree, index);
    case NodeKind::Loop:
    case NodeKind::Lazyloop:
      return reduceLoop(tree, index);
    default:
      return index;
  }
}

}  // namespace

void reduceTree(Tree& tree) {
  tree.root = walkAfterChildren(tree, [&](int index) { return reduceNode(tree, index); });
}

}  // namespace tolbrisk::regex
