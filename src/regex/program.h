// The compiled form of a pattern: a flat array of opcodes with their operands inline, written
// from the tree by program_writer.cpp and run by the backtracking interpreter. Group numbers
// are already mapped to dense slots (0 .. slotCount-1) here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "char_class.h"
#include "regex_tree.h"

namespace tolbrisk::regex {

// Each opcode's operands follow it in Program::code. "ch" is a code unit, "set" an index into
// Program::sets, "str" an offset into Program::text and a length, "target" a code position,
// "slot" a dense group slot.
enum Opcode : int {
  OpOne,               // ch: match this unit
  OpNotone,            // ch: match any other unit
  OpSet,               // set: match a unit of the set
  OpMulti,             // str, length: match the run of units
  OpRef,               // slot: match the group's last capture again; fails if the group has none
  OpOnerep,            // ch, count: exactly count units equal to ch
  OpNotonerep,         // ch, count
  OpSetrep,            // set, count
  OpOneloop,           // ch, max: as many as possible up to max, giving back one at a time
  OpNotoneloop,        // ch, max
  OpSetloop,           // set, max
  OpOnelazy,           // ch, max: as few as possible, taking one more at a time
  OpNotonelazy,        // ch, max
  OpSetlazy,           // set, max
  OpOneloopatomic,     // ch, max: as many as possible, never giving back
  OpNotoneloopatomic,  // ch, max
  OpSetloopatomic,     // set, max
  OpBol,
  OpEol,
  OpBoundary,
  OpNonBoundary,
  OpBeginning,
  OpStart,
  OpEndZ,
  OpEnd,              // anchors
  OpNothing,          // fail
  OpLazybranch,       // target: go on; on backtracking, jump to target
  OpBranchmark,       // target: end of a greedy loop body; loops back unless it was empty
  OpLazybranchmark,   // target: end of a lazy loop body
  OpNullcount,        // n: push a counter for a loop that may run zero times
  OpSetcount,         // n: push the mark and a counter
  OpBranchcount,      // target, n: end of a counted greedy loop body
  OpLazybranchcount,  // target, n: end of a counted lazy loop body
  OpNullmark,         // push an empty mark
  OpSetmark,          // push the position
  OpCapturemark,      // slot, slot to balance (-1 for none): capture from the mark to here
  OpGetmark,          // return to the pushed position
  OpSetjump,          // remember the backtracking depth (atomic groups, lookarounds)
  OpBackjump,         // drop everything since Setjump and fail
  OpForejump,         // drop the backtracking since Setjump but keep the captures
  OpTestref,          // slot: go on if the group has a capture, else fail
  OpGoto,             // target
  OpStop,             // the end of the program
  OpMemo,             // point: fail if the code from here already failed from this position
  OpLookunit,         // OpOne, OpNotone or OpSet, its ch or set, negated: a lookaround of one unit
  OpSetrun,  // count, then count units: a set, or -1 - ch for one unit (a literal under IgnoreCase)
  OpCodeMask = 63,
  OpRightToLeft = 64,      // flag: the unit ops run leftwards (inside a lookbehind)
  OpCaseInsensitive = 128  // flag on OpRef: compare ignoring case
};

// What a search may skip: with a leading anchor only some positions can match; with a first
// set, only positions whose unit is in it; with prefix sets, only positions followed by a unit
// of each in turn. With a loop set and a follow set (\s* then \( ), a match begins where the
// next unit of the follow set is, or earlier by as many units of the loop set as precede it.
// Sets are in Program::sets; -1 for none.
struct FindShortcuts {
  NodeKind leadingAnchor = NodeKind::Empty;  // Beginning, Start, Bol or Empty for none
  int firstSet = -1;
  std::vector<int> prefixSets;  // two or more, the first being firstSet; or none
  int loopSet = -1;
  int followSet = -1;
  // The set the search skips to (followSet, else firstSet) by its units when it has at most
  // three, as a letter under IgnoreCase has: looking for a few units is cheaper than testing a
  // set at every unit. Unused entries repeat the last unit; count is 0 when the set has more.
  struct FewUnits {
    int count = 0;
    char16_t units[3] = {};
  } skipUnits;
  // A first set of more than a few units and no other shortcut (\W of \W+), which a search
  // skips by inline, as it asks where the next attempt is after every one that failed.
  bool firstSetOnly = false;
  // Per prefix set after the first, the test of a unit against it: (c | fold) == value where
  // the set is one unit, or two that differ in one bit (a letter's cases); else, with set
  // >= 0, the set's own test.
  struct UnitTest {
    char16_t fold = 0;
    char16_t value = 0;
    int set = -1;
  };
  std::vector<UnitTest> prefixTests;
  // The same tests as one compare of the four units after the first, where there are at most
  // four and each is of one unit or a letter's two cases (MG_ of IMG_ under IgnoreCase): unit
  // i in bits 16i to 16i + 15, ((units | fold) & care) == value. count is 0 where not.
  struct PrefixWord {
    int count = 0;
    std::uint64_t fold = 0;
    std::uint64_t care = 0;
    std::uint64_t value = 0;
  } prefixWord;
};

// Where OpMemo may remember failures: the code after it fails or not by the position alone
// and, inside a counted loop, that loop's count, which lies countDepth entries below the top
// of the group stack (-1: no count), running from countBase through countBase + countRange - 1.
struct MemoPoint {
  int countDepth = -1;
  int countBase = 0;
  int countRange = 1;
};

// Where a run begins. The writer opens every program with a Lazybranch to its Stop, for a
// failed attempt to backtrack into and end without a match; an empty track stack ends the
// attempt the same way, so a run begins after it. And where the program then marks the start
// of group 0 and tests units the start scan has already matched at every place it offers
// (IMG_ of IMG_\d+), a run takes them as matched and goes on after that opcode.
struct StartPlan {
  int entry = 0;        // the first opcode a run executes
  int prefixUnits = 0;  // units the opcode after the Setmark at entry tests, or 0
  int afterPrefix = 0;  // the opcode after it
};

// A pattern that is one row of units, loops of one unit, anchors, lookarounds of one unit,
// lookaheads of such a row, and groups around them, with no backreference, lookbehind of more
// than a unit or repeated group (IMG_([0-9]+)\.JPG, \.(?=.*\.)), or an alternation of such rows
// that make no group of their own (^\W+|\W+(?=\.\w+$)), is also run by linear_matcher.cpp,
// which backtracks over the loops' counts alone. Its plan (see linear_plan.h): the items the
// row matches with, one per opcode (a loop and the units it must take first are one), and its
// groups as the items they begin and end before.
struct LinearItem {
  enum Kind : std::uint8_t {
    Units,   // test, operand: exactly least units (One, Notone, Set and their reps)
    Row,     // OpSetrun at code, of least units
    Text,    // OpMulti: least units from Program::text at operand
    Greedy,  // test, operand: least units, then up to most, giving back one at a time
    Lazy,    // the same, taking one more at a time
    Atomic,  // the same, never giving back
    Anchor,  // operand: the opcode (OpBol .. OpEnd)
    Look,    // test, operand: the unit ahead, or behind, is there and passes (negated: is not)
    Ahead,   // a lookahead of the row of the least items after it, which it runs to one answer
    Scan  // (last, as the matcher tests kinds from Ahead on) a lookahead of a loop of up to most units but
          // extra, then the unit operand, as
          // (?=.*\.): it holds where a scan finds operand before extra (negated: does not)
  };
  // How a unit is tested, as the interpreter's unit kinds (0 one unit, 1 any other, 2 a set;
  // see unitKind) and two cheaper forms of a set: 3, a unit or two that differ in one bit,
  // (c | extra) == operand; 4, one range, c - operand <= extra.
  enum Test : std::uint8_t { One, Notone, Set, Fold, Range };
  Kind kind = Units;
  Test test = One;
  int operand = 0;  // Row: the first of its units' tests in LinearPlan::rowTests
  int extra = 0;
  int least = 0;
  int most = 0;
  int code = 0;     // the opcode's position in Program::code
  int follow = -1;  // Greedy and Lazy: the set whose units must begin what follows, or -1
  FindShortcuts::UnitTest followTest;  // the test of a unit against follow
  bool negated = false;                // Look, Ahead and Scan
  bool behind = false;                 // Look: the unit before the position
};
struct LinearCapture {
  int slot = 0;
  int from = 0;        // the group begins where item `from` begins, and ends where item `to` does
  int to = 0;          // (the item count for the end of the match)
  bool first = false;  // the slot's first capture in the row (every slot has one)
};
struct LinearPlan {
  bool usable = false;
  std::vector<LinearItem> items;
  int itemCount = 0;  // items.size(), kept as a count, which a search reads without a division
  std::vector<FindShortcuts::UnitTest> rowTests;  // per unit of each Row, its test
  std::vector<LinearCapture> captures;            // in the order a run of the interpreter makes them
  // The first item of each alternative, in the order they are tried, then itemCount: {0,
  // itemCount} for a row without alternation.
  std::vector<int> alternatives;
  // How many of the first alternatives begin with \A or ^ (not under Multiline): an attempt
  // past the beginning of the text passes over them.
  int beginningAlternatives = 0;
  bool rich = false;  // an alternation, or a lookahead of a row: more than a plain row
  // Where they leave one alternative, which begins with a loop of a set whose follower is
  // known: the loop's set and its follower's, by which an attempt past the beginning skips
  // to where the follower's unit is (see backOverLoop); -1 where not.
  int pastLoopSet = -1;
  int pastFollowSet = -1;
};

struct Program {
  std::vector<int> code;
  SetPool sets;
  std::u16string text;    // the units of every Multi, one after another
  CaptureTable captures;  // slot i is group number numberOfSlot(captures, i)
  int slotCount = 0;
  unsigned options = 0;

  FindShortcuts find;
  StartPlan start;
  std::vector<MemoPoint> memoPoints;  // indexed by OpMemo's operand
  // Per code position of a greedy or lazy unit loop, the set whose units must begin what
  // follows the loop, or -1: backtracking gives back or takes units up to the next position
  // where one of them is, since the follower fails everywhere else. Empty when no loop has one.
  std::vector<int> loopFollow;
  LinearPlan linear;  // usable when the program is a plain row
};

// Writes the program of a reduced tree, with copies of its sets and capture table.
Program writeProgram(Tree& tree);

}  // namespace tolbrisk::regex
