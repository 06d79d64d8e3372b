// Small helpers over the syntax tree.
#include "regex_tree.h"

#include <algorithm>

namespace tolbrisk::regex {

namespace {

// A node slot at the end of the tree, either new or left by an earlier pattern.
int claimNode(Tree& tree) {
  if (static_cast<std::size_t>(tree.nodeCount) == tree.nodes.size()) tree.nodes.emplace_back();
  return tree.nodeCount++;
}

}  // namespace

void resetTree(Tree& tree, unsigned options) {
  tree.nodeCount = 0;
  tree.sets.clear();
  tree.root = -1;
  tree.options = options;
  tree.captures = {};
  tree.caseSets.clear();
}

int addNode(Tree& tree, NodeKind kind, unsigned options) {
  int index = claimNode(tree);
  Node& node = tree.nodes[static_cast<std::size_t>(index)];
  node.kind = kind;
  node.options = options;
  node.ch = 0;
  node.set = -1;
  node.m = 0;
  node.n = 0;
  node.str.clear();
  node.children.clear();
  return index;
}

int copyNode(Tree& tree, int source) {
  int index = claimNode(tree);
  tree.nodes[static_cast<std::size_t>(index)] = tree.nodes[static_cast<std::size_t>(source)];
  return index;
}

int addSet(Tree& tree, CharSet set) {
  // Room for a typical pattern's sets at once: they move to the Program, so this is per compile.
  if (tree.sets.capacity() == 0) tree.sets.reserve(8);
  tree.sets.push_back(std::move(set));
  return static_cast<int>(tree.sets.size()) - 1;
}

int slotOfNumber(const CaptureTable& table, int number) {
  auto found = std::lower_bound(table.numbers.begin(), table.numbers.end(), number);
  return found != table.numbers.end() && *found == number ? static_cast<int>(found - table.numbers.begin()) : -1;
}

int numberOfName(const CaptureTable& table, std::u16string_view name) {
  for (std::size_t slot = 0; slot < table.names.size(); ++slot)
    if (table.names[slot] == name) return table.numbers[slot];
  return -1;
}

bool isOneUnitLeaf(NodeKind kind) {
  return kind == NodeKind::One || kind == NodeKind::Notone || kind == NodeKind::Set;
}

}  // namespace tolbrisk::regex
