// The find analysis; see find_analysis.h. Both walks follow only the leading edge of the tree
// with an explicit work list, giving up (no shortcut) at anything they cannot see through.
#include "find_analysis.h"

namespace tolbrisk::regex {
namespace {

const Node& nodeOf(const Tree& tree, int index) {
  return tree.nodes[static_cast<std::size_t>(index)];
}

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
        // Only plain groups are seen through; a balancing group ends the search for an anchor.
        if (node.balancedGroup != -1) return NodeKind::Empty;
        index = node.children.front();
        break;
      case NodeKind::Atomic:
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

// The units every match must begin with; false when any unit might begin one, or a match
// might be empty. soleSet is the set they all come from when they come from one, as in \s+,
// and -1 otherwise.
bool firstUnits(Tree& tree, std::vector<CharRange>& first, int& soleSet) {
  soleSet = -2;  // none seen yet
  std::vector<int>& work = tree.work;
  work.assign(1, tree.root);
  while (!work.empty()) {
    const Node& node = nodeOf(tree, work.back());
    work.pop_back();
    if ((node.options & kRightToLeft) != 0) return false;
    NodeKind kind = node.kind;
    if (isUnitLoop(kind)) {
      if (node.min == 0) return false;
      kind = unitOfLoop(kind);
      if (kind == NodeKind::Notone) return false;
    }
    switch (kind) {
      case NodeKind::One:
        first.push_back({node.ch, node.ch});
        soleSet = -1;
        break;
      case NodeKind::Multi:
        first.push_back({node.str.front(), node.str.front()});
        soleSet = -1;
        break;
      case NodeKind::Set:
        for (const CharRange& r : setRanges(tree.sets, node.set)) first.push_back(r);
        soleSet = soleSet == -2 || soleSet == node.set ? node.set : -1;
        break;
      case NodeKind::Alternate:
        work.insert(work.end(), node.children.begin(), node.children.end());
        break;
      case NodeKind::Capture:
        if (node.balancedGroup != -1) return false;
        work.push_back(node.children.front());
        break;
      case NodeKind::Atomic:
        work.push_back(node.children.front());
        break;
      case NodeKind::Loop:
      case NodeKind::Lazyloop:
        if (node.min == 0) return false;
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
  std::vector<CharRange>& first = tree.ranges;
  first.clear();
  int soleSet = -1;
  if (!firstUnits(tree, first, soleSet)) return find;
  // Past this many ranges (before merging) the set costs more to build than skipping saves.
  if (first.size() >= 4096) return find;
  if (soleSet >= 0) {
    find.firstSet = soleSet;  // already frozen: no sorting, no copy
  } else {
    normalizeRanges(first);
    find.firstSet = poolSet(tree.sets, first);
  }
  return find;
}

}  // namespace tolbrisk::regex
