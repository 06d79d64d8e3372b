// The syntax tree of a pattern, internal to the engine. The parser builds it, the reductions
// simplify it, the find analysis and the writer read it. Nodes live in one arena and refer to
// each other by index, so every walk over the tree can use an explicit stack. Compiling
// reuses one tree per thread: its nodes and scratch vectors keep their capacity, so a compile
// allocates little beyond the Program it returns.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "char_class.h"

namespace tolbrisk::regex {

// Set on the nodes inside a lookbehind: they match from right to left. A pattern cannot ask
// for it directly; (?<= and (?<! switch it on for their contents.
inline constexpr unsigned kRightToLeft = 64;

enum class NodeKind : std::uint8_t {
  // Leaves that match one code unit.
  One,     // ch: exactly this unit
  Notone,  // ch: any unit but this one
  Set,     // set: any unit of sets[set]
  Multi,   // str: this run of units, in text order
  // Loops of one unit, min..max times (max == kInfinite for no upper bound).
  Oneloop,           // ch, min, max: greedy, giving back one unit at a time
  Notoneloop,        // ch, min, max: greedy
  Setloop,           // set, min, max: greedy
  Onelazy,           // ch, min, max: lazy, taking one more unit at a time
  Notonelazy,        // ch, min, max: lazy
  Setlazy,           // set, min, max: lazy
  Oneloopatomic,     // ch, min, max: greedy and never giving back (made by the loop atomicity pass)
  Notoneloopatomic,  // ch, min, max: likewise
  Setloopatomic,     // set, min, max: likewise
  // Zero-width leaves.
  Backreference,  // group: the group number whose last capture must follow (fails if unset)
  Bol,            // ^ under Multiline: start of text or after \n
  Eol,            // $ under Multiline: end of text or before \n
  Boundary,       // \b
  NonBoundary,    // \B
  Beginning,      // \A, and ^ without Multiline
  Start,          // \G: where this search started
  EndZ,           // \Z, and $ without Multiline: end of text or before a final \n
  End,            // \z
  Empty,          // matches the empty string
  Nothing,        // never matches
  // Interior nodes.
  Alternate,                 // 2+ children, tried in order
  Concatenate,               // 0+ children in matching order (reversed for right to left)
  Loop,                      // 1 child, min..max times, greedy
  Lazyloop,                  // 1 child, min..max times, lazy
  Capture,                   // 1 child; group (-1 for none), balancedGroup (-1 for none)
  Group,                     // 1 child; only while parsing, gone after the reductions
  Atomic,                    // 1 child, never backtracked into
  PositiveLookaround,        // 1 child, zero-width; right to left for lookbehind
  NegativeLookaround,        // 1 child, zero-width; right to left for lookbehind
  BackreferenceConditional,  // group; 1 or 2 children (yes, no)
  ExpressionConditional,     // 2 or 3 children (condition, yes, no)
};

inline constexpr int kInfinite = 0x7FFFFFFF;

struct Node {
  NodeKind kind = NodeKind::Empty;
  unsigned options = 0;  // the options in force where the node was parsed
  char16_t ch = 0;
  int set = -1;  // index into Tree::sets
  int min = 0;   // loops: the fewest and most iterations
  int max = 0;
  int group = -1;          // Capture, Backreference, BackreferenceConditional: a group number
  int balancedGroup = -1;  // Capture: the group whose last capture it pops, as in (?<a-b>...)
  std::u16string str;
  std::vector<int> children;
};

// The group numbers and names of a pattern, as the prescan finds them. Groups have dense
// slots, 0 to count - 1, in ascending number order. Most patterns number their groups 0, 1,
// 2 ... and name none, and then both lists stay empty, so a compile allocates nothing here.
struct CaptureTable {
  int count = 1;                      // group 0 is always there
  std::vector<int> numbers;           // the number of each slot; empty when slot i is group i
  std::vector<std::u16string> names;  // the name of each slot; empty when no group has a name
};

int slotOfNumber(const CaptureTable& table, int number);  // -1 when no such group
int numberOfSlot(const CaptureTable& table, int slot);
std::u16string nameOfSlot(const CaptureTable& table, int slot);  // the number as text when unnamed
std::u16string numberText(int group);
int numberOfName(const CaptureTable& table, std::u16string_view name);  // -1 when no such group

// One step of a walk over the tree: the node, and the next of its children to visit.
struct WalkStep {
  int node;
  std::size_t next;
};

struct Tree {
  std::vector<Node> nodes;  // [0, nodeCount) hold this pattern; the rest wait to be reused
  int nodeCount = 0;
  SetPool sets;
  int root = -1;
  unsigned options = 0;  // the options the pattern was compiled with
  CaptureTable captures;

  // Scratch for one pass at a time (reductions, find analysis, writer).
  std::vector<int> work;
  std::vector<WalkStep> walk;
  std::vector<std::pair<char16_t, int>> caseSets;  // literal unit -> the set of its case equivalents
  std::vector<std::pair<const CharSet*, int>> standardSets;  // \d \w \s -> its set
  std::vector<CharRange> ranges;
  std::vector<unsigned> optionsStack;  // the scanner's, for the prescan and the parse
  std::vector<int> groupStack;         // the parser's open groups
  std::vector<int> minLengths;         // per node, the fewest units it matches (memo points)
};

// The node at an arena index. The reference holds until the next addNode or copyNode, which
// may move the arena.
inline Node& nodeOf(Tree& tree, int index) {
  return tree.nodes[static_cast<std::size_t>(index)];
}
inline const Node& nodeOf(const Tree& tree, int index) {
  return tree.nodes[static_cast<std::size_t>(index)];
}

// The walk over the tree from the root, on tree.walk instead of the call stack. Each time the
// walk stands at a node, step(top) says where it goes: the index of a child to walk into, or -1
// to leave the node. top.next is the step's own count of the children it has entered.
template <typename Step>
void walkTree(Tree& tree, Step&& step) {
  std::vector<WalkStep>& stack = tree.walk;
  stack.assign(1, {tree.root, 0});
  while (!stack.empty()) {
    const int child = step(stack.back());
    if (child >= 0)
      stack.push_back({child, 0});
    else
      stack.pop_back();
  }
}

// A walk that finishes each node after its children: finish(index) gives the node that stands
// for it from then on (itself, or what it was rewritten to), which takes its place among its
// parent's children. Returns what stands for the root.
template <typename Finish>
int walkAfterChildren(Tree& tree, Finish&& finish) {
  int result = -1;  // what stands for the node just finished
  walkTree(tree, [&](WalkStep& top) {
    if (top.next > 0) nodeOf(tree, top.node).children[top.next - 1] = result;
    const Node& node = nodeOf(tree, top.node);
    if (top.next < node.children.size()) return node.children[top.next++];
    result = finish(top.node);
    return -1;
  });
  return result;
}

// Empties the tree for the next pattern, keeping what it has allocated.
void resetTree(Tree& tree, unsigned options);

int addNode(Tree& tree, NodeKind kind, unsigned options);
int copyNode(Tree& tree, int source);  // a new node equal to the source

bool isOneUnitLeaf(NodeKind kind);     // One, Notone, Set
bool isUnitLoop(NodeKind kind);        // a loop of one unit: greedy, lazy or atomic
NodeKind unitOfLoop(NodeKind loop);    // One, Notone or Set: what a unit loop repeats
bool isCountedLoop(const Node& loop);  // a Loop or Lazyloop that needs a counter, not only a mark

}  // namespace tolbrisk::regex
