// Tree reductions; see tree_reduce.h. One post-order walk on an explicit stack: each node is
// reduced after its children, and its parent's child index is replaced by the result.
#include "tree_reduce.h"

#include <utility>

namespace tolbrisk::regex {
namespace {

NodeKind loopKindOf(NodeKind unit, bool lazy) {
  switch (unit) {
    case NodeKind::One: return lazy ? NodeKind::Onelazy : NodeKind::Oneloop;
    case NodeKind::Notone: return lazy ? NodeKind::Notonelazy : NodeKind::Notoneloop;
    default: return lazy ? NodeKind::Setlazy : NodeKind::Setloop;
  }
}

bool isLiteral(const Node& node) { return node.kind == NodeKind::One || node.kind == NodeKind::Multi; }

std::u16string literalText(const Node& node) {
  return node.kind == NodeKind::One ? std::u16string(1, node.ch) : node.str;
}

int reduceConcatenation(Tree& tree, int index) {
  std::vector<int> flat;
  for (int child : tree.nodes[static_cast<std::size_t>(index)].children) {
    const Node& c = tree.nodes[static_cast<std::size_t>(child)];
    if (c.kind == NodeKind::Empty) continue;
    if (c.kind == NodeKind::Concatenate && (c.options & kRightToLeft) ==
                                               (tree.nodes[static_cast<std::size_t>(index)].options & kRightToLeft)) {
      flat.insert(flat.end(), c.children.begin(), c.children.end());
    } else {
      flat.push_back(child);
    }
  }
  // Adjacent literals of one direction become one Multi, in text order.
  std::vector<int> merged;
  for (int child : flat) {
    if (!merged.empty()) {
      const Node& prev = tree.nodes[static_cast<std::size_t>(merged.back())];
      const Node& cur = tree.nodes[static_cast<std::size_t>(child)];
      if (isLiteral(prev) && isLiteral(cur) && prev.options == cur.options) {
        bool rtl = (cur.options & kRightToLeft) != 0;
        std::u16string text = rtl ? literalText(cur) + literalText(prev) : literalText(prev) + literalText(cur);
        int multi = addNode(tree, NodeKind::Multi, cur.options);
        tree.nodes[static_cast<std::size_t>(multi)].str = std::move(text);
        merged.back() = multi;
        continue;
      }
    }
    merged.push_back(child);
  }
  Node& node = tree.nodes[static_cast<std::size_t>(index)];
  if (merged.empty()) return addNode(tree, NodeKind::Empty, node.options);
  if (merged.size() == 1) return merged.front();
  node.children = std::move(merged);
  return index;
}

int reduceLoop(Tree& tree, int index) {
  Node& node = tree.nodes[static_cast<std::size_t>(index)];
  const Node& child = tree.nodes[static_cast<std::size_t>(node.children.front())];
  if (child.kind == NodeKind::Empty || child.kind == NodeKind::Nothing) {
    // An empty body matches empty however often it runs; Nothing only for zero runs.
    if (child.kind == NodeKind::Empty || node.m == 0) return addNode(tree, NodeKind::Empty, node.options);
    return node.children.front();
  }
  if (isOneUnitLeaf(child.kind) && (child.options & kRightToLeft) == (node.options & kRightToLeft)) {
    Node loop = child;
    loop.kind = loopKindOf(child.kind, node.kind == NodeKind::Lazyloop);
    loop.m = node.m;
    loop.n = node.n;
    tree.nodes.push_back(std::move(loop));
    return static_cast<int>(tree.nodes.size()) - 1;
  }
  return index;
}

int reduceNode(Tree& tree, int index) {
  Node& node = tree.nodes[static_cast<std::size_t>(index)];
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
  struct Visit {
    int node;
    std::size_t next;  // the next child to reduce
  };
  std::vector<Visit> stack{{tree.root, 0}};
  int result = -1;  // the reduced form of the node just finished
  while (!stack.empty()) {
    Visit& top = stack.back();
    if (top.next > 0) tree.nodes[static_cast<std::size_t>(top.node)].children[top.next - 1] = result;
    const Node& node = tree.nodes[static_cast<std::size_t>(top.node)];
    if (top.next < node.children.size()) {
      int child = node.children[top.next++];
      stack.push_back({child, 0});
      continue;
    }
    result = reduceNode(tree, top.node);
    stack.pop_back();
  }
  tree.root = result;
}

}  // namespace tolbrisk::regex
