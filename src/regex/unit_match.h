// The tests of units and anchors of the engine's two ways of running a program, the
// interpreter (interpreter.cpp) and the matcher of plain rows (linear_matcher.cpp). Inline, as
// each is a step of its own in the loops that call them.
#pragma once

#include <array>
#include <cstddef>

#include "char_class.h"
#include "program.h"

namespace tolbrisk::regex {

// The unit opcodes come in threes from OpOnerep on: one unit (0), any other unit (1), a set
// (2). A table, as the division would cost more than the test it picks.
inline constexpr std::array<unsigned char, OpCodeMask + 1> kUnitKinds = [] {
  static_assert(OpOneloop - OpOnerep == 3 && OpOnelazy - OpOnerep == 6 && OpOneloopatomic - OpOnerep == 9);
  std::array<unsigned char, OpCodeMask + 1> kinds{};
  for (int base = OpOnerep; base <= OpSetloopatomic; ++base)
    kinds[static_cast<std::size_t>(base)] = static_cast<unsigned char>((base - OpOnerep) % 3);
  return kinds;
}();
inline int unitKind(int base) {
  return kUnitKinds[static_cast<std::size_t>(base & OpCodeMask)];
}

// A unit against a unit opcode's test by its kind (unitKind) and operand.
inline bool kindMatches(const Program& program, int kind, int operand, char16_t c) {
  switch (kind) {
    case 0:
      return c == operand;
    case 1:
      return c != operand;
    default:
      return contains(program.sets, operand, c);
  }
}
inline bool unitMatches(const Program& program, int base, int operand, char16_t c) {
  return kindMatches(program, unitKind(base), operand, c);
}

// How many units from pos, leftwards if rightToLeft, and up to limit, a unit opcode (base, or
// its kind) with its operand takes: one tight loop per kind of unit. It takes plain values, not a
// run's record, so that the caller's registers can stay in machine registers.
template <class Test>
int countWhile(const char16_t* text, int pos, bool rightToLeft, int limit, Test test) {
  const int step = rightToLeft ? -1 : 1;
  int taken = 0;
  for (int at = rightToLeft ? pos - 1 : pos; taken < limit && test(text[at]); at += step) ++taken;
  return taken;
}

inline int countKind(const Program& program, const char16_t* text, int pos, bool rightToLeft, int kind,
                     int operand, int limit) {
  switch (kind) {
    case 0:
      return countWhile(text, pos, rightToLeft, limit, [operand](char16_t c) { return c == operand; });
    case 1:
      return countWhile(text, pos, rightToLeft, limit, [operand](char16_t c) { return c != operand; });
    default: {
      // A set of one range ([0-9]) by a subtraction and a compare.
      const SetPool& sets = program.sets;
      const SetPool::Entry& entry = sets.entries[static_cast<std::size_t>(operand)];
      if (entry.count == 1) {
        const CharRange range = sets.ranges[entry.first];
        const unsigned width = static_cast<unsigned>(range.last - range.first);
        return countWhile(text, pos, rightToLeft, limit, [range, width](char16_t c) {
          return static_cast<unsigned>(c - range.first) <= width;
        });
      }
      return countWhile(text, pos, rightToLeft, limit,
                        [&sets, operand](char16_t c) { return contains(sets, operand, c); });
    }
  }
}

inline int countUnits(const Program& program, const char16_t* text, int pos, bool rightToLeft, int base,
                      int operand, int limit) {
  return countKind(program, text, pos, rightToLeft, unitKind(base), operand, limit);
}

// A greedy unit loop giving back to p, with left more it may give: moves p back to the last
// position where the follower's first unit is (follows), as the follower fails everywhere
// else; false when there is none.
template <class Follows>
bool giveBackToFollower(Follows follows, const char16_t* text, int& p, int& left) {
  // In locals, which the loop's stores cannot be taken to change what follows reads.
  int at = p;
  int more = left;
  while (!follows(text[at])) {
    if (more == 0) return false;
    --at;
    --more;
  }
  p = at;
  left = more;
  return true;
}
inline bool giveBackToFollower(const Program& program, int set, const char16_t* text, int& p, int& left) {
  return giveBackToFollower([&program, set](char16_t c) { return contains(program.sets, set, c); }, text, p,
                            left);
}

// A lazy unit loop at q after taking one more unit, with left more it may take: takes units as
// long as the next is not one the follower can begin with (follows); false when it reaches a
// unit it cannot take (by takes), or its limit, without the follower's unit next.
template <class Follows, class Takes>
bool takeToFollower(Follows follows, Takes takes, const char16_t* text, int end, int& q, int& left) {
  // In locals, as in giveBackToFollower.
  int at = q;
  int more = left;
  for (;;) {
    if (at < end && follows(text[at])) break;
    if (more == 0 || !takes(text[at])) return false;
    ++at;
    --more;
  }
  q = at;
  left = more;
  return true;
}
inline bool takeToFollower(const Program& program, int set, int base, int operand, const char16_t* text,
                           int end, int& q, int& left) {
  return takeToFollower(
      [&program, set](char16_t c) { return contains(program.sets, set, c); },
      [&program, base, operand](char16_t c) { return unitMatches(program, base, operand, c); }, text, end,
      q, left);
}

inline bool isBoundary(const char16_t* text, int beginning, int end, int index) {
  const bool before = index > beginning && isBoundaryWordChar(text[index - 1]);
  const bool after = index < end && isBoundaryWordChar(text[index]);
  return before != after;
}

// The anchors that read the text, as failing at pos: ^ under Multiline, $ under Multiline,
// and $ (or \Z) without it.
inline bool bolFails(const char16_t* text, int beginning, int pos) {
  return pos > beginning && text[pos - 1] != u'\n';
}
inline bool eolFails(const char16_t* text, int end, int pos) {
  return pos < end && text[pos] != u'\n';
}
inline bool endZFails(const char16_t* text, int end, int pos) {
  return pos < end - 1 || (pos == end - 1 && text[pos] != u'\n');
}

// Whether the anchor opcode (OpBol through OpEnd) fails at pos in text[beginning, end), for a
// search whose \G is at start.
inline bool anchorFails(int op, const char16_t* text, int beginning, int end, int start, int pos) {
  switch (op) {
    case OpBol:
      return bolFails(text, beginning, pos);
    case OpEol:
      return eolFails(text, end, pos);
    case OpBoundary:
      return !isBoundary(text, beginning, end, pos);
    case OpNonBoundary:
      return isBoundary(text, beginning, end, pos);
    case OpBeginning:
      return pos > beginning;
    case OpStart:
      return pos != start;
    case OpEndZ:
      return endZFails(text, end, pos);
    default:  // OpEnd
      return pos < end;
  }
}

}  // namespace tolbrisk::regex
