// Small helpers over the syntax tree.
#include "regex_tree.h"

namespace tolbrisk::regex {

int addNode(Tree& tree, NodeKind kind, unsigned options) {
  Node node;
  node.kind = kind;
  node.options = options;
  tree.nodes.push_back(std::move(node));
  return static_cast<int>(tree.nodes.size()) - 1;
}

bool isOneUnitLeaf(NodeKind kind) {
  return kind == NodeKind::One || kind == NodeKind::Notone || kind == NodeKind::Set;
}

}  // namespace tolbrisk::regex
