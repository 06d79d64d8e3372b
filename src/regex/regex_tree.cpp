// The tree arena and the capture table; see regex_tree.h.
#include "regex_tree.h"

#include <algorithm>
#include <iterator>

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
  tree.sets.entries.clear();
  tree.sets.ranges.clear();
  tree.root = -1;
  tree.options = options;
  tree.captures.count = 1;
  tree.captures.numbers.clear();
  tree.captures.names.clear();
  tree.caseSets.clear();
  tree.standardSets.clear();
}

int addNode(Tree& tree, NodeKind kind, unsigned options) {
  int index = claimNode(tree);
  Node& node = nodeOf(tree, index);
  node.kind = kind;
  node.options = options;
  node.ch = 0;
  node.set = -1;
  node.min = 0;
  node.max = 0;
  node.group = -1;
  node.balancedGroup = -1;
  node.str.clear();
  node.children.clear();
  return index;
}

int copyNode(Tree& tree, int source) {
  int index = claimNode(tree);
  nodeOf(tree, index) = nodeOf(tree, source);
  return index;
}

int slotOfNumber(const CaptureTable& table, int number) {
  if (table.numbers.empty()) return number >= 0 && number < table.count ? number : -1;
  auto found = std::lower_bound(table.numbers.begin(), table.numbers.end(), number);
  return found != table.numbers.end() && *found == number ? static_cast<int>(found - table.numbers.begin())
                                                          : -1;
}

int numberOfSlot(const CaptureTable& table, int slot) {
  return table.numbers.empty() ? slot : table.numbers[static_cast<std::size_t>(slot)];
}

std::u16string numberText(int group) {
  char16_t digits[12];
  char16_t* first = std::end(digits);
  unsigned number = static_cast<unsigned>(group);
  do {
    *--first = static_cast<char16_t>(u'0' + number % 10);
    number /= 10;
  } while (number != 0);
  return std::u16string(first, std::end(digits));
}

std::u16string nameOfSlot(const CaptureTable& table, int slot) {
  if (!table.names.empty()) return table.names[static_cast<std::size_t>(slot)];
  return numberText(numberOfSlot(table, slot));
}

int numberOfName(const CaptureTable& table, std::u16string_view name) {
  if (table.names.empty()) {
    // Every name is a number as text, without leading zeros.
    if (name.empty() || name.size() > 10 || (name[0] == u'0' && name.size() > 1)) return -1;
    long long number = 0;
    for (char16_t c : name) {
      if (!isDigit(c)) return -1;
      number = number * 10 + (c - u'0');
    }
    if (number > kInfinite) return -1;
    return slotOfNumber(table, static_cast<int>(number)) >= 0 ? static_cast<int>(number) : -1;
  }
  for (std::size_t slot = 0; slot < table.names.size(); ++slot)
    if (table.names[slot] == name) return numberOfSlot(table, static_cast<int>(slot));
  return -1;
}

bool isOneUnitLeaf(NodeKind kind) {
  return kind == NodeKind::One || kind == NodeKind::Notone || kind == NodeKind::Set;
}

bool isUnitLoop(NodeKind kind) {
  switch (kind) {
    case NodeKind::Oneloop:
    case NodeKind::Notoneloop:
    case NodeKind::Setloop:
    case NodeKind::Onelazy:
    case NodeKind::Notonelazy:
    case NodeKind::Setlazy:
    case NodeKind::Oneloopatomic:
    case NodeKind::Notoneloopatomic:
    case NodeKind::Setloopatomic:
      return true;
    default:
      return false;
  }
}

NodeKind unitOfLoop(NodeKind loop) {
  switch (loop) {
    case NodeKind::Oneloop:
    case NodeKind::Onelazy:
    case NodeKind::Oneloopatomic:
      return NodeKind::One;
    case NodeKind::Notoneloop:
    case NodeKind::Notonelazy:
    case NodeKind::Notoneloopatomic:
      return NodeKind::Notone;
    default:
      return NodeKind::Set;
  }
}

bool isCountedLoop(const Node& loop) {
  return loop.max < kInfinite || loop.min > 1;
}

}  // namespace tolbrisk::regex
