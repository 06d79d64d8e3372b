// The find analysis; see find_analysis.h. Both walks follow only the leading edge of the tree
// with an explicit work list, giving up (no shortcut) at anything they cannot see through.
#include "find_analysis.h"

#include <utility>

namespace tolbrisk::regex {
namespace {

const Node& nodeOf(const Tree& tree, int index) { return tree.nodes[static_cast<std::size_t>(index)]; }

NodeKind leadingAnchorOf(const Tree& tree) {
  int index = tree.root;
  for (;;) {
    const Node& node = nodeOf(tree, index);
    switch (node.kind) {
      case NodeKind::Beginning:
      case NodeKind::Start:
      case NodeKind::Bol:
        return node.kind;
      case NodeKind::Capture:
      case NodeKind::Atomic:
        if (node.n != -1 && node.kind == NodeKind::Capture) return NodeKind::Empty;
        index = node.children.front();
        break;
      case NodeKind::Concatenate:
        if (node.children.empty()) return NodeKind::Empty;
        index = node.children.front();
        break;
      default:
        return NodeKind::Empty;
    }
  }
}

bool isLoopOfOne(NodeKind kind) {
  switch (kind) {
    case NodeKind::Oneloop: case NodeKind::Notoneloop: case NodeKind::Setloop:
    case NodeKind::Onelazy: case NodeKind::Notonelazy: case NodeKind::Setlazy:
    case NodeKind::Oneloopatomic: case NodeKind::Notoneloopatomic: case NodeKind::Setloopatomic:
      return true;
    default:
      return false;
  }
}

// The units every match must begin with; false when any unit might begin one, or a match
// might be empty.
bool firstUnits(Tree& tree, ClassBuilder& first) {
  std::vector<int>& work = tree.work;
  work.assign(1, tree.root);
  while (!work.empty()) {
    const Node& node = nodeOf(tree, work.back());
    work.pop_back();
    if ((node.options & kRightToLeft) != 0) return false;
    NodeKind kind = node.kind;
    if (isLoopOfOne(kind)) {
      if (node.m == 0) return false;
      switch (kind) {
        case NodeKind::Oneloop: case NodeKind::Onelazy: case NodeKind::Oneloopatomic: kind = NodeKind::One; break;
        case NodeKind::Setloop: case NodeKind::Setlazy: case NodeKind::Setloopatomic: kind = NodeKind::Set; break;
        default: return false;
      }
    }
    switch (kind) {
      case NodeKind::One:
        addRange(first, node.ch, node.ch);
        break;
      case NodeKind::Multi:
        addRange(first, node.str.front(), node.str.front());
        break;
      case NodeKind::Set:
        for (const CharRange& r : tree.sets[static_cast<std::size_t>(node.set)].ranges) addRange(first, r.first, r.last);
        break;
      case NodeKind::Alternate:
        work.insert(work.end(), node.children.begin(), node.children.end());
        break;
      case NodeKind::Capture:
        if (node.n != -1) return false;
        work.push_back(node.children.front());
        break;
      case NodeKind::Atomic:
        work.push_back(node.children.front());
        break;
      case NodeKind::Loop:
      case NodeKind::Lazyloop:
        if (node.m == 0) return false;
        work.push_back(node.children.front());
        break;
      case NodeKind::Concatenate:
        if (node.children.empty()) return false;
        work.push_back(node.children.front());
        break;
      default:
        return false;
    }
  }
  return true;
}

}  // namespace

FindShortcuts analyzeFind(Tree& tree) {
  FindShortcuts find;
  find.leadingAnchor = leadingAnchorOf(tree);
  ClassBuilder first;
  if (firstUnits(tree, first) && first.ranges.size() < 4096) {
    find.hasFirstSet = true;
    find.firstSet = freeze(std::move(first));
  }
  return find;
}

}  // namespace tolbrisk::regex
