// The find analysis; see find_analysis.h. The walks follow the leading edge of the tree with
// an explicit work list, giving up (no shortcut) at anything they cannot see through.
#include "find_analysis.h"

#include <bit>

namespace tolbrisk::regex {
namespace {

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

// Whether each node may match the empty string, for every node of the pattern; a walk after
// the children, on the tree's walk stack. Zero-width nodes may, and so, to be safe, may
// whatever is not looked into (backreferences, conditionals).
void markNullable(Tree& tree, std::vector<char>& nullable) {
  nullable.assign(static_cast<std::size_t>(tree.nodeCount), 0);
  walkAfterChildren(tree, [&](int index) {
    const Node& node = nodeOf(tree, index);
    auto childMay = [&](std::size_t i) {
      return nullable[static_cast<std::size_t>(node.children[i])] != 0;
    };
    bool may = true;
    switch (node.kind) {
      case NodeKind::One:
      case NodeKind::Notone:
      case NodeKind::Set:
      case NodeKind::Multi:
      case NodeKind::Nothing:
        may = false;
        break;
      case NodeKind::Alternate:
        may = false;
        for (std::size_t i = 0; i < node.children.size(); ++i) may = may || childMay(i);
        break;
      case NodeKind::Concatenate:
        for (std::size_t i = 0; i < node.children.size(); ++i) may = may && childMay(i);
        break;
      case NodeKind::Loop:
      case NodeKind::Lazyloop:
        may = node.min == 0 || childMay(0);
        break;
      case NodeKind::Capture:
      case NodeKind::Group:
      case NodeKind::Atomic:
        may = childMay(0);
        break;
      default:
        may = !isUnitLoop(node.kind) || node.min == 0;
        break;
    }
    nullable[static_cast<std::size_t>(index)] = may;
    return index;
  });
}

// The units every match of the sequence of nodes must begin with, the work list holding the
// sequence's leading nodes up to the first that cannot match empty; false when any unit might
// begin one. Where the start of a sequence may match empty (\s* in \s*\(, a lookbehind, an
// anchor), what follows it may begin the match too. soleSet is the set they all come from when
// they come from one, as in \s+, and -1 otherwise.
bool firstUnits(Tree& tree, const std::vector<char>& nullable, std::vector<int>& work,
                std::vector<CharRange>& first, int& soleSet) {
  auto mayBeEmpty = [&](int index) { return nullable[static_cast<std::size_t>(index)] != 0; };
  first.clear();
  soleSet = -2;  // none seen yet
  while (!work.empty()) {
    const Node& node = nodeOf(tree, work.back());
    work.pop_back();
    NodeKind kind = node.kind;
    // A lookaround adds no unit of its own, whichever way it looks.
    if (kind == NodeKind::PositiveLookaround || kind == NodeKind::NegativeLookaround) continue;
    if ((node.options & kRightToLeft) != 0) return false;
    if (isUnitLoop(kind)) {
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
      case NodeKind::Loop:
      case NodeKind::Lazyloop:
        work.push_back(node.children.front());
        break;
      case NodeKind::Concatenate:
        for (int child : node.children) {
          work.push_back(child);
          if (!mayBeEmpty(child)) break;
        }
        break;
      // Zero-width: they let what follows begin the match, and add no unit of their own.
      case NodeKind::Bol:
      case NodeKind::Eol:
      case NodeKind::Boundary:
      case NodeKind::NonBoundary:
      case NodeKind::Beginning:
      case NodeKind::Start:
      case NodeKind::EndZ:
      case NodeKind::End:
      case NodeKind::Empty:
      case NodeKind::Nothing:
        break;
      default:
        return false;
    }
  }
  return true;
}

// The set of the units gathered, pooled; -1 when they are so many ranges that the set would
// cost more to build than skipping saves.
int poolUnits(Tree& tree, std::vector<CharRange>& units, int soleSet) {
  if (units.size() >= 4096) return -1;
  if (soleSet >= 0) return soleSet;  // already frozen: no sorting, no copy
  normalizeRanges(units);
  return poolSet(tree.sets, units);
}

// The sequence a match runs through first: the children of the concatenation below the
// group 0 capture, or none.
const Node* topSequence(const Tree& tree) {
  const Node* node = &nodeOf(tree, tree.root);
  while ((node->kind == NodeKind::Capture && node->balancedGroup == -1) || node->kind == NodeKind::Atomic)
    node = &nodeOf(tree, node->children.front());
  return node->kind == NodeKind::Concatenate ? node : nullptr;
}

// The units at the start of every match, one set per unit, while the sequence begins with
// units (I, M, G, _ of IMG_\d+ under IgnoreCase); fewer than two tell nothing the first set
// does not.
std::vector<int> prefixSetsOf(Tree& tree, const Node* sequence) {
  constexpr std::size_t kMost = 8;
  std::vector<int> prefix;
  if (sequence == nullptr) return prefix;
  auto addUnit = [&](char16_t c) {
    const CharRange one[] = {{c, c}};
    prefix.push_back(poolSet(tree.sets, one));
  };
  for (int index : sequence->children) {
    const Node& node = nodeOf(tree, index);
    if ((node.options & kRightToLeft) != 0) break;
    if (node.kind == NodeKind::One) {
      addUnit(node.ch);
    } else if (node.kind == NodeKind::Set) {
      prefix.push_back(node.set);
    } else if (node.kind == NodeKind::Multi) {
      for (std::size_t i = 0; i < node.str.size() && prefix.size() < kMost; ++i) addUnit(node.str[i]);
    } else {
      break;
    }
    if (prefix.size() >= kMost) break;
  }
  if (prefix.size() < 2) prefix.clear();
  return prefix;
}

// A sequence that begins with a loop of one unit whose units cannot begin what follows it
// (\s* and then \( in \s*\([^)]*\)): the follower's units are looked for, and the loop's units
// before them walked back over. Sets loopSet and followSet, or leaves both at -1.
void findLoopThenFollower(Tree& tree, const Node* sequence, const std::vector<char>& nullable,
                          FindShortcuts& find) {
  if (sequence == nullptr || sequence->children.size() < 2) return;
  const Node& loop = nodeOf(tree, sequence->children.front());
  if (!isUnitLoop(loop.kind) || (loop.options & kRightToLeft) != 0) return;
  int loopSet = -1;
  switch (loop.kind) {
    case NodeKind::Oneloop:
    case NodeKind::Onelazy:
    case NodeKind::Oneloopatomic: {
      const CharRange one[] = {{loop.ch, loop.ch}};
      loopSet = poolSet(tree.sets, one);
      break;
    }
    case NodeKind::Setloop:
    case NodeKind::Setlazy:
    case NodeKind::Setloopatomic:
      loopSet = loop.set;
      break;
    default:
      return;  // a loop of all units but one walks back over nearly anything
  }
  std::vector<int>& work = tree.work;
  work.clear();
  bool ends = false;  // the follower cannot match empty
  for (std::size_t i = 1; i < sequence->children.size() && !ends; ++i) {
    int child = sequence->children[i];
    work.push_back(child);
    ends = !nullable[static_cast<std::size_t>(child)];
  }
  if (!ends) return;
  std::vector<CharRange>& units = tree.ranges;
  int soleSet = -1;
  if (!firstUnits(tree, nullable, work, units, soleSet)) return;
  int followSet = poolUnits(tree, units, soleSet);
  if (followSet < 0) return;
  for (const CharRange& r : setRanges(tree.sets, followSet))
    for (const CharRange& l : setRanges(tree.sets, loopSet))
      if (r.first <= l.last && l.first <= r.last) return;
  find.loopSet = loopSet;
  find.followSet = followSet;
}

// The units of the set, when it has at most three.
FindShortcuts::FewUnits fewUnitsOf(const SetPool& sets, int set) {
  FindShortcuts::FewUnits few;
  int count = 0;
  for (const CharRange& range : setRanges(sets, set)) {
    count += range.last - range.first + 1;
    if (count > 3) return {};
    for (char16_t c = range.first; few.count < count; ++c) few.units[few.count++] = c;
  }
  for (int i = few.count; i > 0 && i < 3; ++i) few.units[i] = few.units[i - 1];
  return few;
}

}  // namespace

FindShortcuts::UnitTest unitTestOf(const SetPool& sets, int set) {
  const FindShortcuts::FewUnits few = fewUnitsOf(sets, set);
  const char16_t differ = static_cast<char16_t>(few.units[0] ^ few.units[1]);
  if (few.count == 1) return {0, few.units[0], -1};
  if (few.count == 2 && std::has_single_bit(static_cast<unsigned>(differ)))
    return {differ, static_cast<char16_t>(few.units[0] | differ), -1};
  return {0, 0, set};
}

// The prefix tests as one compare of four units (see FindShortcuts::PrefixWord), where they
// can be.
FindShortcuts::PrefixWord prefixWordOf(const std::vector<FindShortcuts::UnitTest>& tests) {
  FindShortcuts::PrefixWord word;
  if (tests.empty() || tests.size() > 4) return word;
  for (std::size_t i = 0; i < tests.size(); ++i) {
    if (tests[i].set >= 0) return {};
    word.fold |= std::uint64_t{tests[i].fold} << (16 * i);
    word.care |= std::uint64_t{0xFFFF} << (16 * i);
    word.value |= std::uint64_t{tests[i].value} << (16 * i);
  }
  word.count = static_cast<int>(tests.size());
  return word;
}

FindShortcuts analyzeFind(Tree& tree) {
  FindShortcuts find;
  find.leadingAnchor = leadingAnchorOf(tree);
  std::vector<char> nullable;
  markNullable(tree, nullable);
  if (nullable[static_cast<std::size_t>(tree.root)]) return find;
  std::vector<int>& work = tree.work;
  work.assign(1, tree.root);
  std::vector<CharRange>& first = tree.ranges;
  int soleSet = -1;
  if (!firstUnits(tree, nullable, work, first, soleSet)) return find;
  find.firstSet = poolUnits(tree, first, soleSet);
  if (find.firstSet < 0) return find;
  const Node* sequence = topSequence(tree);
  find.prefixSets = prefixSetsOf(tree, sequence);
  findLoopThenFollower(tree, sequence, nullable, find);
  find.skipUnits = fewUnitsOf(tree.sets, find.followSet >= 0 ? find.followSet : find.firstSet);
  for (std::size_t i = 1; i < find.prefixSets.size(); ++i)
    find.prefixTests.push_back(unitTestOf(tree.sets, find.prefixSets[i]));
  find.prefixWord = prefixWordOf(find.prefixTests);
  find.firstSetOnly = find.leadingAnchor == NodeKind::Empty && find.followSet < 0 &&
                      find.prefixSets.empty() && find.skipUnits.count == 0;
  return find;
}

namespace {

// What guardSets looks at: each node's parent, from a walk of the pattern's own nodes (the
// arena may hold unreachable ones), the left-to-right unit loops that backtrack, and the
// lookaheads that must see a unit.
struct GuardCandidates {
  std::vector<int> parent;
  std::vector<int> loops;
  std::vector<int> lookaheads;
};

bool isLookaheadOfAUnit(const Node& node, const std::vector<char>& nullable) {
  return node.kind == NodeKind::PositiveLookaround && (node.options & kRightToLeft) == 0 &&
         !nullable[static_cast<std::size_t>(node.children.front())];
}

GuardCandidates findGuardCandidates(Tree& tree, const std::vector<char>& nullable) {
  GuardCandidates found{std::vector<int>(static_cast<std::size_t>(tree.nodeCount), -1), {}, {}};
  std::vector<int>& work = tree.work;
  work.assign(1, tree.root);
  while (!work.empty()) {
    const int index = work.back();
    work.pop_back();
    const Node& node = nodeOf(tree, index);
    const bool backtracks = isUnitLoop(node.kind) && node.kind != NodeKind::Oneloopatomic &&
                            node.kind != NodeKind::Notoneloopatomic && node.kind != NodeKind::Setloopatomic;
    if (backtracks && node.max > node.min && (node.options & kRightToLeft) == 0)
      found.loops.push_back(index);
    if (isLookaheadOfAUnit(node, nullable)) found.lookaheads.push_back(index);
    for (int child : node.children) {
      found.parent[static_cast<std::size_t>(child)] = index;
      work.push_back(child);
    }
  }
  return found;
}

// The siblings after child in the concatenation, onto sequence, up to one that cannot match
// empty: whether that one was found. A lookahead that must see a unit there says what the
// follower begins with.
bool addFollowingSiblings(const Tree& tree, const Node& concatenation, int child,
                          const std::vector<char>& nullable, std::vector<int>& sequence) {
  std::size_t i = 0;
  while (concatenation.children[i] != child) ++i;
  for (++i; i < concatenation.children.size(); ++i) {
    const int sibling = concatenation.children[i];
    const Node& next = nodeOf(tree, sibling);
    if (!next.children.empty() && isLookaheadOfAUnit(next, nullable)) {
      sequence.push_back(next.children.front());
      return true;
    }
    sequence.push_back(sibling);
    if (!nullable[static_cast<std::size_t>(sibling)]) return true;
  }
  return false;
}

// What follows the loop: the later siblings up to one that cannot match empty, climbing out of
// sequences and plain groups; past anything else (an alternation, a loop, an atomic group, a
// lookaround, the end of the pattern) the follower is not known, and this is false.
bool followerOf(const Tree& tree, const GuardCandidates& found, int loop, const std::vector<char>& nullable,
                std::vector<int>& sequence) {
  sequence.clear();
  for (int at = loop;;) {
    const int up = found.parent[static_cast<std::size_t>(at)];
    if (up < 0) return false;
    const Node& outer = nodeOf(tree, up);
    if (outer.kind == NodeKind::Concatenate) {
      if (addFollowingSiblings(tree, outer, at, nullable, sequence)) return true;
    } else if (outer.kind != NodeKind::Capture || outer.balancedGroup != -1 || up == tree.root) {
      return false;
    }
    at = up;
  }
}

}  // namespace

std::vector<int> guardSets(Tree& tree) {
  std::vector<int> follow(static_cast<std::size_t>(tree.nodeCount), -1);
  std::vector<char> nullable;
  markNullable(tree, nullable);
  const GuardCandidates found = findGuardCandidates(tree, nullable);
  std::vector<int>& work = tree.work;
  std::vector<CharRange>& units = tree.ranges;
  std::vector<int> sequence;
  for (int loop : found.loops) {
    if (!followerOf(tree, found, loop, nullable, sequence)) continue;
    work = sequence;
    int soleSet = -1;
    if (firstUnits(tree, nullable, work, units, soleSet))
      follow[static_cast<std::size_t>(loop)] = poolUnits(tree, units, soleSet);
  }
  for (int look : found.lookaheads) {
    work.assign(1, nodeOf(tree, look).children.front());
    int soleSet = -1;
    if (firstUnits(tree, nullable, work, units, soleSet))
      follow[static_cast<std::size_t>(look)] = poolUnits(tree, units, soleSet);
  }
  return follow;
}

}  // namespace tolbrisk::regex
