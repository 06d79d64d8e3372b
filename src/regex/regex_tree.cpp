// Small helpers over the syntax tree.
#include "regex_tree.h"

#include <algorithm>

namespace tolbrisk::regex {

int addNode(Tree& tree, NodeKind kind, unsigned options) {
  Node node;
  node.kind = kind;
  node.options = options;
  tree.nodes.push_back(std::move(node));
  return static_cast<int>(tree.nodes.size()) - 1;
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
