// The backtracking interpreter; see interpreter.h.
//
// A run keeps its state on two stacks besides the crawl of captures:
// - the track stack holds one frame per choice point or undo step: the frame's data, then the
//   code position of the opcode that pushed it, negated when backtracking is to take that
//   opcode's second way back. Backtracking pops the position and hands the frame back to its
//   opcode, which undoes or retries itself (the back* functions below, one per family).
// - the group stack holds what code further on reads: the mark where a group or a loop
//   iteration began, loop counts, the track and crawl depths Setjump saved.
// The loop and capture opcodes keep .NET's exact rules (an iteration that matched empty ends
// the loop; balancing groups cancel the capture they pop), so results agree capture for
// capture.
#include "interpreter.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>

#include "program.h"
#include "run_captures.h"
#include "start_scan.h"
#include "stop_flag.h"
#include "tolbrisk/regex/dotnet_regex.h"
#include "unit_match.h"

namespace tolbrisk::regex {
namespace {

// Steps a search takes before it starts memoizing; ordinary names never get this far.
constexpr std::uint64_t kMemoAfterSteps = 4'096;
// The most memo bits a search may allocate (4 MiB); a bigger table is not made at all.
constexpr std::size_t kMemoBitLimit = std::size_t{1} << 25;

bool equalIgnoringCase(char16_t a, char16_t b) {
  if (a == b) return true;
  char16_t equivalents[4];
  int count = caseEquivalents(a, equivalents);
  for (int i = 0; i < count; ++i)
    if (equivalents[i] == b) return true;
  return false;
}

// Spare entries below the group stack: an opcode pops at most two, so a run whose group stack
// went wrong reads these instead of memory outside, and the check before the next step
// ends it as a fault.
constexpr int kGroupFloor = 8;

// A stack doubled, and where its entries now begin past the floor. Kept out of the run loop
// so that the rare growing does not crowd the registers of every step.
[[gnu::noinline]] int* grown(std::vector<int>& stack, int floor) {
  stack.resize(stack.size() * 2);
  return stack.data() + floor;
}

// The registers of one run and its named stack operations.
struct Run {
  Runner& r;
  const Program& program;
  const int* code;
  const char16_t* text;
  int beg;
  int end;
  int pos;
  unsigned span = 0;        // end - beg, for the check of pos at every step
  const int* pc = nullptr;  // the opcode being run
  // The stacks by pointer: each top is where the next entry goes, and the bases are read
  // only for depths, so a step keeps few registers busy.
  int* track = nullptr;
  int* trackTop = nullptr;
  int* group = nullptr;  // past the floor
  int* groupTop = nullptr;
  // Every step checks these, so they are kept at hand: the steps, as the next step at which
  // the budget or the stop flag may end the run and a count down to it (handed back to the
  // Runner on the way out), and the tops past which makeRoom grows a stack.
  std::uint64_t stepCheck = 0;
  std::int64_t untilCheck = 0;
  int* trackLimit = nullptr;
  int* groupLimit = nullptr;

  int operand(int i) const { return pc[1 + i]; }
  bool rightToLeft() const { return (*pc & OpRightToLeft) != 0; }
  // The opcode's code position, as frames hold it.
  int ip() const { return static_cast<int>(pc - code); }
  void jump(int target) { pc = code + target; }
  int bump() const { return rightToLeft() ? -1 : 1; }
  // Units left in the direction of matching.
  int forwardChars() const { return rightToLeft() ? pos - beg : end - pos; }
  char16_t forwardChar() const { return text[rightToLeft() ? pos - 1 : pos]; }

  // A frame of the track stack for the opcode at ip: its data, then ip (the first way back)
  // or -ip (the second way back).
  void pushTrack(int value) { *trackTop++ = value; }
  void trackFrame() { pushTrack(ip()); }
  void trackFrame(int a) {
    pushTrack(a);
    pushTrack(ip());
  }
  void trackFrame(int a, int b) {
    pushTrack(a);
    pushTrack(b);
    pushTrack(ip());
  }
  void trackFrame(int a, int b, int c) {
    pushTrack(a);
    pushTrack(b);
    pushTrack(c);
    pushTrack(ip());
  }
  void trackSecond(int a) {
    pushTrack(a);
    pushTrack(-ip());
  }
  void trackSecond(int a, int b) {
    pushTrack(a);
    pushTrack(b);
    pushTrack(-ip());
  }
  int popTrack() { return *--trackTop; }
  int trackDepth() const { return static_cast<int>(trackTop - track); }

  void pushGroup(int value) { *groupTop++ = value; }
  void pushGroup(int a, int b) {
    pushGroup(a);
    pushGroup(b);
  }
  int popGroup() { return *--groupTop; }

  // Room for the largest frame any one opcode pushes, forward or backtracking.
  void makeRoom() {
    if (trackTop > trackLimit) {
      const std::ptrdiff_t depth = trackTop - track;
      track = grown(r.track, 0);
      trackTop = track + depth;
      trackLimit = track + r.track.size() - 8;
    }
    if (groupTop > groupLimit) {
      const std::ptrdiff_t depth = groupTop - group;
      group = grown(r.group, kGroupFloor);
      groupTop = group + depth;
      groupLimit = group + (r.group.size() - kGroupFloor - 8);
    }
  }
  // Counts one step, opcode run or backtracked into: true once the budget is spent, or when
  // the program was told to stop (looked at every kStopCheckSteps steps). Both can happen only
  // at stepCheck, so a step costs one count down.
  bool spendStep() { return --untilCheck <= 0 && stepsRunOut(); }
  bool stepsRunOut() {
    const std::uint64_t now = steps();
    if (now > kStepBudget || ((now & (kStopCheckSteps - 1)) == 0 && stopFlagRaised())) return true;
    countStepsFrom(now);
    return false;
  }
  std::uint64_t steps() const { return stepCheck - static_cast<std::uint64_t>(untilCheck); }
  void countStepsFrom(std::uint64_t now) {
    stepCheck = nextStepCheck(now);
    untilCheck = static_cast<std::int64_t>(stepCheck - now);
  }
  // The first step after steps that is a look at the stop flag or past the budget.
  static std::uint64_t nextStepCheck(std::uint64_t steps) {
    return std::min((steps | (kStopCheckSteps - 1)) + 1, kStepBudget + 1);
  }
  // Whether the position and the group stack are where no opcode can take them: one unsigned
  // compare tells pos below beg from pos past end.
  bool brokenState() const { return groupTop < group || static_cast<unsigned>(pos - beg) > span; }

  // Whether a track and crawl depth saved by Setjump can still be returned to.
  bool canUnwindTo(int trackDepth, int crawlDepth) const {
    return trackDepth >= 0 && trackDepth <= this->trackDepth() && crawlDepth >= 0 &&
           crawlDepth <= static_cast<int>(r.crawl.size());
  }
  // Pops the depths Setjump saved and cuts the track stack back to its; the crawl depth, or
  // -1 when the depths cannot be returned to.
  int popJump() {
    const int crawlDepth = popGroup();
    const int trackDepth = popGroup();
    if (!canUnwindTo(trackDepth, crawlDepth)) return -1;
    trackTop = track + trackDepth;
    return crawlDepth;
  }
  void uncaptureTo(int crawlDepth) {
    while (static_cast<int>(r.crawl.size()) != crawlDepth) uncapture(r);
  }
};

// OpSetrun at pc, left to right from pos with at least its count of units ahead: whether a
// unit fails its set, or its one unit (-1 - ch).
inline bool rowFails(const Program& program, const int* pc, const char16_t* text, int pos) {
  const int count = pc[1];
  bool fail = false;
  for (int i = 0; i < count && !fail; ++i) {
    const int unit = pc[2 + i];
    const char16_t c = text[pos + i];
    fail = unit < 0 ? c != -1 - unit : !contains(program.sets, unit, c);
  }
  return fail;
}

enum class Step { Forward, Back, Timeout, Fault };

// Allocates the memo table for this search, if the text is small enough for it. Rare, and
// kept out of the run loop like grown.
[[gnu::noinline]] bool startMemo(Runner& r) {
  const std::vector<MemoPoint>& points = r.program->memoPoints;
  const std::size_t positions = static_cast<std::size_t>(r.end - r.beginning) + 1;
  r.memoBase.resize(points.size());
  r.memoCounts.resize(points.size());
  std::size_t bits = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    // A loop that must consume to count runs at most once per unit, and once more.
    int counts = points[i].countDepth < 0 ? 1 : std::min(points[i].countRange, r.end - r.beginning + 2);
    r.memoBase[i] = static_cast<int>(bits);
    r.memoCounts[i] = counts;
    bits += static_cast<std::size_t>(counts) * positions;
    if (bits > kMemoBitLimit) return false;
  }
  r.memoBits.assign((bits + 63) / 64, 0);
  return true;
}

// The memo bit of the memo point for position pos, or npos where none is kept (memoization
// not on, or a count outside what the table tells apart).
constexpr std::size_t kNoBit = static_cast<std::size_t>(-1);
std::size_t memoBit(const Runner& r, const int* groupTop, int point, int pos) {
  if (r.memo != Runner::Memo::On) return kNoBit;
  const MemoPoint& where = r.program->memoPoints[static_cast<std::size_t>(point)];
  int count = 0;
  if (where.countDepth >= 0) {
    count = groupTop[-1 - where.countDepth] - where.countBase;
    if (count < 0 || count >= r.memoCounts[static_cast<std::size_t>(point)]) return kNoBit;
  }
  return static_cast<std::size_t>(r.memoBase[static_cast<std::size_t>(point)]) +
         static_cast<std::size_t>(count) * static_cast<std::size_t>(r.end - r.beginning + 1) +
         static_cast<std::size_t>(pos - r.beginning);
}

bool isMarked(const Runner& r, std::size_t bit) {
  return bit != kNoBit && ((r.memoBits[bit / 64] >> (bit % 64)) & 1) != 0;
}

// OpMemo: true when the code from this point has already been tried from here, and so fails
// again; otherwise marks it tried.
bool triedBefore(Run& m) {
  Runner& r = m.r;
  if (r.memo == Runner::Memo::Waiting && m.steps() - r.searchSteps >= kMemoAfterSteps)
    r.memo = startMemo(r) ? Runner::Memo::On : Runner::Memo::Off;
  const std::size_t bit = memoBit(r, m.groupTop, m.operand(0), m.pos);
  if (bit == kNoBit) return false;
  if (isMarked(r, bit)) return true;
  r.memoBits[bit / 64] |= std::uint64_t{1} << (bit % 64);
  return false;
}

// After a single-unit loop: passes over the Memo that follows it when that Memo can only
// answer "not tried before" and change nothing (memoization off, or not yet due), so that it
// costs no step of its own.
void passIdleMemo(Run& m) {
  const Runner& r = m.r;
  const bool idle = r.memo == Runner::Memo::Off ||
                    (r.memo == Runner::Memo::Waiting && m.steps() - r.searchSteps < kMemoAfterSteps);
  if (idle && *m.pc == OpMemo) m.pc += 2;
}

// The memo bit for the text's first position at the memo point right after the single-unit
// loop at ip, or kNoBit: bit + (pos - beg) then tells whether what follows fails from pos.
std::size_t memoBitAfterUnitLoop(const Run& m) {
  const int next = m.ip() + 3;
  return m.code[next] == OpMemo ? memoBit(m.r, m.groupTop, m.code[next + 1], m.beg) : kNoBit;
}

// Over the memo bits of one point, first + (p - beg) for position p: the first position from
// `from` up to `to` whose bit is clear (to + 1 for none), and the last from `from` down to
// `to` (to - 1 for none), a word at a time.
int firstClear(const Run& m, std::size_t first, int from, int to) {
  const std::uint64_t* bits = m.r.memoBits.data();
  std::size_t bit = first + static_cast<std::size_t>(from - m.beg);
  const std::size_t last = first + static_cast<std::size_t>(to - m.beg);
  while (bit <= last) {
    const std::uint64_t clear = ~bits[bit / 64] >> (bit % 64);
    if (clear != 0) {
      const std::size_t found = bit + static_cast<std::size_t>(std::countr_zero(clear));
      return found <= last ? m.beg + static_cast<int>(found - first) : to + 1;
    }
    bit = (bit | 63) + 1;
  }
  return to + 1;
}

int lastClear(const Run& m, std::size_t first, int from, int to) {
  const std::uint64_t* bits = m.r.memoBits.data();
  std::size_t bit = first + static_cast<std::size_t>(from - m.beg);
  const std::size_t last = first + static_cast<std::size_t>(to - m.beg);
  for (;;) {
    const std::size_t inWord = bit % 64;
    const std::uint64_t clear = ~bits[bit / 64] << (63 - inWord);
    if (clear != 0) {
      const std::size_t found = bit - static_cast<std::size_t>(std::countl_zero(clear));
      return found >= last ? m.beg + static_cast<int>(found - first) : to - 1;
    }
    if (bit < inWord + 1 || bit - inWord - 1 < last) return to - 1;
    bit -= inWord + 1;
  }
}

// Forward through a single-unit loop: as many units as the loop may take (greedy and atomic
// forms) or none yet (lazy forms).
void runUnitLoop(Run& m, int base) {
  const int limit = std::min(m.operand(1), m.forwardChars());
  if (base == OpOnelazy || base == OpNotonelazy || base == OpSetlazy) {
    // Frame: units it may still take, the position to take the next from.
    if (limit > 0) m.trackFrame(limit - 1, m.pos);
    return;
  }
  const int taken = countUnits(m.program, m.text, m.pos, m.rightToLeft(), base, m.operand(0), limit);
  m.pos += taken * m.bump();
  // Frame: units it may still give back, the position after the last it keeps.
  if (taken > 0 && base <= OpSetloop) m.trackFrame(taken - 1, m.pos - m.bump());
}

// Backtracking into a single-unit loop: the greedy forms give back one more unit, the lazy
// forms take one more. Positions where what follows is known to fail are passed over in one
// step, which keeps nested loops linear once memoization is on.
// Backtracking into a greedy unit loop: give back one unit more, or, where the follower's
// first unit or the memo is known, straight back to where what follows can begin and has not
// failed before. Frame: the units still to give back, the position.
Step giveBackUnit(Run& m, int at, int left, int follow, std::size_t firstBit) {
  for (;;) {
    if (follow >= 0 && !giveBackToFollower(m.program, follow, m.text, at, left)) return Step::Back;
    if (firstBit == kNoBit) break;
    const int kept = lastClear(m, firstBit, at, at - left);
    if (kept < at - left) return Step::Back;
    if (kept == at) break;
    left -= at - kept;
    at = kept;
  }
  m.pos = at;
  if (left > 0) m.trackFrame(left - 1, at - m.bump());
  return Step::Forward;
}

// Backtracking into a lazy unit loop: take one unit more, or likewise straight on to where
// what follows can begin. Frame: the units it may still take, the position.
Step takeUnit(Run& m, int base, int at, int left, int follow, std::size_t firstBit) {
  const int operand = m.operand(0);
  m.pos = at;
  if (!unitMatches(m.program, base, operand, m.forwardChar())) return Step::Back;
  m.pos += m.bump();
  for (;;) {
    if (follow >= 0 && !takeToFollower(m.program, follow, base, operand, m.text, m.end, m.pos, left))
      return Step::Back;
    if (firstBit == kNoBit) break;
    const int until = firstClear(m, firstBit, m.pos, m.pos + left);
    if (until > m.pos + left) return Step::Back;
    if (until == m.pos) break;
    for (; m.pos < until; ++m.pos, --left)
      if (!unitMatches(m.program, base, operand, m.text[m.pos])) return Step::Back;
  }
  if (left > 0) m.trackFrame(left - 1, m.pos);
  return Step::Forward;
}

Step backUnitLoop(Run& m, int base) {
  const int at = m.popTrack();
  const int left = m.popTrack();
  // Memo points and followers' units are only known for left-to-right loops.
  const std::size_t firstBit = memoBitAfterUnitLoop(m);
  const int follow =
      m.program.loopFollow.empty() ? -1 : m.program.loopFollow[static_cast<std::size_t>(m.ip())];
  const bool greedy = base == OpOneloop || base == OpNotoneloop || base == OpSetloop;
  const Step step =
      greedy ? giveBackUnit(m, at, left, follow, firstBit) : takeUnit(m, base, at, left, follow, firstBit);
  if (step == Step::Back) return Step::Back;
  m.pc += 3;
  passIdleMemo(m);
  return Step::Forward;
}

// Backtracking into the loop opcodes at the end of a loop body.
Step backLoop(Run& m, int base, bool second) {
  switch (base) {
    case OpBranchmark:
      if (!second) {
        // Frame: the old mark, the position after the iteration. Instead of looping again,
        // leave the loop there; the second way back then restores the old mark.
        m.pos = m.popTrack();
        const int oldMark = m.popTrack();
        --m.groupTop;  // the mark of the iteration that was not run
        m.trackSecond(oldMark);
        m.pc += 2;
        return Step::Forward;
      }
      // Frame: the old mark.
      m.pushGroup(m.popTrack());
      return Step::Back;
    case OpLazybranchmark:
      if (!second) {
        // Frame: the old mark, the position after the iteration. Run one iteration more; its
        // own mark is popped again on the second way back (the 1).
        const int at = m.popTrack();
        const int oldMark = m.popTrack();
        m.trackSecond(oldMark, 1);
        m.pushGroup(at);
        m.pos = at;
        m.jump(m.operand(0));
        return Step::Forward;
      } else {
        // Frame: the old mark, whether an iteration mark is on the group stack.
        const int pushedMark = m.popTrack();
        const int oldMark = m.popTrack();
        if (pushedMark != 0) --m.groupTop;
        m.pushGroup(oldMark);
        return Step::Back;
      }
    case OpBranchcount:
      if (!second) {
        // Frame: the old mark. Group stack: this iteration's mark and count. Give the
        // iteration back and leave the loop when the count allows.
        const int oldMark = m.popTrack();
        const int count = m.popGroup();
        const int mark = m.popGroup();
        if (count > 0) {
          m.pos = mark;
          m.trackSecond(oldMark, count - 1);
          m.pc += 3;
          return Step::Forward;
        }
        m.pushGroup(oldMark, count - 1);
        return Step::Back;
      } else {
        // Frame: the old mark and count, restored.
        const int count = m.popTrack();
        const int oldMark = m.popTrack();
        m.pushGroup(oldMark, count);
        return Step::Back;
      }
    default:  // OpLazybranchcount
      if (!second) {
        // Frame: the mark, the count, the position after the loop. Run one iteration more
        // unless the count is at its maximum or the last iteration was empty.
        const int at = m.popTrack();
        const int count = m.popTrack();
        const int mark = m.popTrack();
        if (count < m.operand(1) && at != mark) {
          m.pos = at;
          m.pushGroup(at, count + 1);
          m.trackSecond(mark);
          m.jump(m.operand(0));
          return Step::Forward;
        }
        m.pushGroup(mark, count);
        return Step::Back;
      } else {
        // Frame: the old mark. Group stack: the failed iteration's mark and count.
        const int oldMark = m.popTrack();
        const int count = m.popGroup();
        m.popGroup();
        m.pushGroup(oldMark, count - 1);
        return Step::Back;
      }
  }
}

// Backtracking into the opcodes that only push to the group stack or capture: undo, and go
// on backtracking.
Step backGroup(Run& m, int base) {
  switch (base) {
    case OpSetmark:
    case OpNullmark:
      --m.groupTop;  // no frame data
      return Step::Back;
    case OpSetcount:
    case OpNullcount:
    case OpSetjump:
      m.groupTop -= 2;  // no frame data
      return Step::Back;
    case OpGetmark:
      m.pushGroup(m.popTrack());  // frame: the mark it popped
      return Step::Back;
    case OpCapturemark:
      // Frame: the mark it popped; a balancing group made two captures.
      m.pushGroup(m.popTrack());
      uncapture(m.r);
      if (m.operand(0) != -1 && m.operand(1) != -1) uncapture(m.r);
      return Step::Back;
    case OpForejump: {  // frame: the crawl depth at its Setjump
      const int crawlDepth = m.popTrack();
      if (!m.canUnwindTo(m.trackDepth(), crawlDepth)) return Step::Fault;
      m.uncaptureTo(crawlDepth);
      return Step::Back;
    }
    default:  // no other opcode pushes a frame
      return Step::Fault;
  }
}

// Pops frames until one resumes forward: Back when the attempt has failed (nothing left).
Step backtrack(Run& m) {
  for (;;) {
    if (m.trackTop == m.track) return Step::Back;
    m.makeRoom();
    if (m.spendStep()) return Step::Timeout;
    assert(m.groupTop >= m.group);
    if (m.groupTop < m.group) return Step::Fault;
    const int resume = m.popTrack();
    const bool second = resume < 0;
    m.jump(second ? -resume : resume);
    const int base = *m.pc & OpCodeMask;
    Step step;
    switch (base) {
      case OpLazybranch:
        m.pos = m.popTrack();  // frame: the position to try the other way from
        m.jump(m.operand(0));
        return Step::Forward;
      case OpOneloop:
      case OpNotoneloop:
      case OpSetloop:
      case OpOnelazy:
      case OpNotonelazy:
      case OpSetlazy:
        step = backUnitLoop(m, base);
        break;
      case OpBranchmark:
      case OpLazybranchmark:
      case OpBranchcount:
      case OpLazybranchcount:
        step = backLoop(m, base, second);
        break;
      default:
        step = backGroup(m, base);
        break;
    }
    if (step != Step::Back) return step;
  }
}

enum class RunResult { Done, Timeout, Fault };

// The loop of run, below, which inlines it.
RunResult runFrom(Run& m) {
  Runner& r = m.r;
  const Program& program = m.program;
  const char16_t* text = m.text;

  for (;;) {
    m.makeRoom();
    if (m.spendStep()) return RunResult::Timeout;
    assert(m.groupTop >= m.group && m.pos >= m.beg && m.pos <= m.end);
    if (m.brokenState()) return RunResult::Fault;

    const int op = *m.pc;
    bool fail = false;
    switch (op & OpCodeMask) {
      // Control.
      case OpStop:
        r.pos = m.pos;
        return RunResult::Done;
      case OpNothing:
        fail = true;
        break;
      case OpGoto:
        m.jump(m.operand(0));
        continue;
      case OpTestref:
        fail = !isMatched(r, m.operand(0));
        m.pc += 2;
        break;
      case OpLazybranch:
        m.trackFrame(m.pos);  // frame: the position to try the other way from
        m.pc += 2;
        break;
      case OpMemo:
        fail = triedBefore(m);
        m.pc += 2;
        break;

      // Marks and captures on the group stack.
      case OpSetmark:
        m.pushGroup(m.pos);
        m.trackFrame();
        m.pc += 1;
        break;
      case OpNullmark:
        m.pushGroup(-1);
        m.trackFrame();
        m.pc += 1;
        break;
      case OpGetmark: {
        const int mark = m.popGroup();
        m.trackFrame(mark);
        m.pos = mark;
        m.pc += 1;
        break;
      }
      case OpCapturemark: {
        const int slot = m.operand(0);
        const int balanced = m.operand(1);
        if (balanced != -1 && !isMatched(r, balanced)) {
          fail = true;
          break;
        }
        const int mark = m.popGroup();
        if (balanced != -1)
          transferCapture(r, slot, balanced, mark, m.pos);
        else
          capture(r, slot, mark, m.pos);
        m.trackFrame(mark);
        m.pc += 3;
        // Group 0's capture ends every program: the Stop after it, checks and all, is taken
        // here rather than in a step of its own.
        if (*m.pc == OpStop && !m.brokenState()) {
          r.pos = m.pos;
          return RunResult::Done;
        }
        break;
      }

      // Loops: the head pushes the first mark (and count), the opcode at the end of the body
      // decides whether to run the body again.
      case OpSetcount:
        m.pushGroup(m.pos, m.operand(0));
        m.trackFrame();
        m.pc += 2;
        break;
      case OpNullcount:
        m.pushGroup(-1, m.operand(0));
        m.trackFrame();
        m.pc += 2;
        break;
      case OpBranchmark: {
        // Greedy: loop again unless the iteration matched empty.
        const int mark = m.popGroup();
        if (m.pos != mark) {
          m.trackFrame(mark, m.pos);
          m.pushGroup(m.pos);
          m.jump(m.operand(0));
        } else {
          m.trackSecond(mark);
          m.pc += 2;
        }
        break;
      }
      case OpLazybranchmark: {
        // Lazy: leave the loop; backtracking runs another iteration, but not after an empty
        // one. The group stack is left as it is either way: the second way back learns from
        // its flag (0 here) that there is no iteration mark of its own to pop.
        const int mark = m.popGroup();
        if (m.pos != mark)
          m.trackFrame(mark != -1 ? mark : m.pos, m.pos);
        else
          m.trackSecond(mark, 0);
        m.pc += 2;
        break;
      }
      case OpBranchcount: {
        // Greedy and counted: loop again below the maximum, and below the minimum even
        // after an empty iteration.
        const int count = m.popGroup();
        const int mark = m.popGroup();
        if (count >= m.operand(1) || (m.pos == mark && count >= 0)) {
          m.trackSecond(mark, count);
          m.pc += 3;
        } else {
          m.trackFrame(mark);
          m.pushGroup(m.pos, count + 1);
          m.jump(m.operand(0));
        }
        break;
      }
      case OpLazybranchcount: {
        // Lazy and counted: loop while below the minimum (a negative count), else leave.
        const int count = m.popGroup();
        const int mark = m.popGroup();
        if (count < 0) {
          m.trackSecond(mark);
          m.pushGroup(m.pos, count + 1);
          m.jump(m.operand(0));
        } else {
          m.trackFrame(mark, count, m.pos);
          m.pc += 3;
        }
        break;
      }

      // Atomic groups and lookarounds: Setjump saves the depths, Forejump keeps what matched
      // but drops its choice points, Backjump drops both and fails.
      case OpSetjump:
        m.pushGroup(m.trackDepth(), static_cast<int>(r.crawl.size()));
        m.trackFrame();
        m.pc += 1;
        break;
      case OpBackjump: {
        const int crawlDepth = m.popJump();
        if (crawlDepth < 0) return RunResult::Fault;
        m.uncaptureTo(crawlDepth);
        fail = true;
        break;
      }
      case OpForejump: {
        const int crawlDepth = m.popJump();
        if (crawlDepth < 0) return RunResult::Fault;
        m.trackFrame(crawlDepth);
        m.pc += 1;
        break;
      }

      // Anchors.
      case OpBol:
        fail = bolFails(text, m.beg, m.pos);
        m.pc += 1;
        break;
      case OpEol:
        fail = eolFails(text, m.end, m.pos);
        m.pc += 1;
        break;
      case OpBoundary:
        fail = !isBoundary(text, m.beg, m.end, m.pos);
        m.pc += 1;
        break;
      case OpNonBoundary:
        fail = isBoundary(text, m.beg, m.end, m.pos);
        m.pc += 1;
        break;
      case OpBeginning:
        fail = m.pos > m.beg;
        m.pc += 1;
        break;
      case OpStart:
        fail = m.pos != r.start;
        m.pc += 1;
        break;
      case OpEndZ:
        fail = endZFails(text, m.end, m.pos);
        m.pc += 1;
        break;
      case OpEnd:
        fail = m.pos < m.end;
        m.pc += 1;
        break;

      // Units.
      case OpOne:
        fail = m.forwardChars() < 1 || m.forwardChar() != m.operand(0);
        m.pos += m.bump();
        m.pc += 2;
        break;
      case OpNotone:
        fail = m.forwardChars() < 1 || m.forwardChar() == m.operand(0);
        m.pos += m.bump();
        m.pc += 2;
        break;
      case OpSet:
        fail = m.forwardChars() < 1 || !contains(program.sets, m.operand(0), m.forwardChar());
        m.pos += m.bump();
        m.pc += 2;
        break;
      case OpSetrun: {
        // A row of units, left to right: a set, or -1 - ch for one unit.
        const int count = m.operand(0);
        if (m.forwardChars() < count) {
          fail = true;
          break;
        }
        fail = rowFails(program, m.pc, text, m.pos);
        m.pos += count;
        m.pc += 2 + count;
        break;
      }
      case OpLookunit: {
        // A lookaround of one unit, tested in place: the unit ahead (behind when right to
        // left) exists and matches, or for a negated one does not.
        static_assert(OpNotone == OpOne + 1 && OpSet == OpOne + 2);
        const bool holds = m.forwardChars() >= 1 && unitMatches(program, OpOnerep + m.operand(0) - OpOne,
                                                                m.operand(1), m.forwardChar());
        fail = holds == (m.operand(2) != 0);
        m.pc += 4;
        break;
      }
      case OpMulti: {
        const int length = m.operand(1);
        if (m.forwardChars() < length) {
          fail = true;
          break;
        }
        const char16_t* str = program.text.data() + m.operand(0);
        const char16_t* from = text + (m.rightToLeft() ? m.pos - length : m.pos);
        fail = !std::equal(str, str + length, from);
        m.pos += m.rightToLeft() ? -length : length;
        m.pc += 3;
        break;
      }
      case OpRef: {
        const int slot = m.operand(0);
        if (!isMatched(r, slot)) {
          fail = true;
          break;
        }
        const int index = matchIndex(r, slot);
        const int length = matchLength(r, slot);
        if (m.forwardChars() < length) {
          fail = true;
          break;
        }
        const char16_t* from = text + (m.rightToLeft() ? m.pos - length : m.pos);
        const char16_t* captured = text + index;
        if ((op & OpCaseInsensitive) != 0) {
          for (int i = 0; i < length && !fail; ++i) fail = !equalIgnoringCase(captured[i], from[i]);
        } else {
          fail = !std::equal(captured, captured + length, from);
        }
        m.pos += m.rightToLeft() ? -length : length;
        m.pc += 2;
        break;
      }

      // Single-unit loops.
      case OpOnerep:
      case OpNotonerep:
      case OpSetrep: {
        const int count = m.operand(1);
        if (m.forwardChars() < count) {
          fail = true;
          break;
        }
        fail =
            countUnits(program, text, m.pos, m.rightToLeft(), op & OpCodeMask, m.operand(0), count) < count;
        m.pos += count * m.bump();
        m.pc += 3;
        break;
      }
      case OpOneloop:
      case OpNotoneloop:
      case OpSetloop:
      case OpOnelazy:
      case OpNotonelazy:
      case OpSetlazy:
      case OpOneloopatomic:
      case OpNotoneloopatomic:
      case OpSetloopatomic:
        runUnitLoop(m, op & OpCodeMask);
        m.pc += 3;
        passIdleMemo(m);
        break;
      default:
        return RunResult::Fault;
    }
    if (!fail) continue;

    switch (backtrack(m)) {
      case Step::Forward:
        continue;
      case Step::Back:
        r.pos = m.pos;
        return RunResult::Done;
      case Step::Timeout:
        return RunResult::Timeout;
      case Step::Fault:
        return RunResult::Fault;
    }
  }
}

// Runs the program once from r.pos; a match leaves a capture in slot 0. The run's registers
// live in one record that every step and every way back reads and writes. With the loop and
// the backtracking functions inlined here, the record is local to this function and its
// address goes nowhere else, so the compiler need not reload its fields after every store to
// a stack (an int* may point into them) and every call, as it must through a reference.
[[gnu::flatten]] RunResult run(Runner& r) {
  Run m{r, *r.program, r.program->code.data(), r.text, r.beginning, r.end, r.pos};
  const StartPlan& start = r.program->start;
  m.pc = m.code + start.entry;
  m.span = static_cast<unsigned>(m.end - m.beg);
  m.track = m.trackTop = r.track.data();
  m.group = m.groupTop = r.group.data() + kGroupFloor;
  m.countStepsFrom(r.steps);
  m.trackLimit = m.track + r.track.size() - 8;
  m.groupLimit = m.group + (r.group.size() - kGroupFloor - 8);
  if (start.prefixUnits > 0) {
    // The Setmark at entry, as it runs (its mark and its frame), then the units after it,
    // which the start scan has matched here already.
    m.pushGroup(m.pos);
    m.pushTrack(start.entry);
    m.pos += start.prefixUnits;
    m.pc = m.code + start.afterPrefix;
  }
  const RunResult result = runFrom(m);
  r.steps = m.steps();
  return result;
}

}  // namespace

SearchResult search(Runner& r, const Program& program, const char16_t* text, int beginning, int end,
                    int startAt, int searchStart) {
  // Where no match can begin (as after a replacement's last match, most often) the start
  // scan alone answers, and the runner is not set up at all.
  int p = nextCandidate(program, text, beginning, end, startAt, searchStart);
  if (p < 0) return SearchResult::NoMatch;
  aimRunner(r, program, text, beginning, end, searchStart);
  r.memo = program.memoPoints.empty() ? Runner::Memo::Off : Runner::Memo::Waiting;
  std::size_t slots = static_cast<std::size_t>(program.slotCount);
  if (r.captures.size() < slots) r.captures.resize(slots);
  r.captureCount.assign(slots, 0);
  r.crawl.clear();
  // Room for what any one step pushes, which run counts on (it grows the stacks from there).
  if (r.track.size() < 64) r.track.resize(64);
  if (r.group.size() < 64) r.group.resize(64);

  for (;;) {
    r.pos = p;
    r.balancing = false;
    r.captureOutside = false;
    switch (run(r)) {
      case RunResult::Timeout:
        return SearchResult::Timeout;
      case RunResult::Fault:
        unwindCaptures(r);
        return SearchResult::Fault;
      case RunResult::Done:
        break;
    }
    if (r.captureCount[0] > 0) {
      // A match must lie inside the text and begin where this search may find one. Each
      // capture was checked as it was made; balancing groups move entries about, so after
      // them every capture is looked at again.
      const bool moved = r.balancing;
      tidyCaptures(r);
      const bool inside = !r.captureOutside && (!moved || capturesInside(r, beginning, end));
      const bool sound = inside && matchIndex(r, 0) >= startAt;
      assert(sound && "the interpreter made a capture outside the text");
      return sound ? SearchResult::Matched : SearchResult::Fault;
    }
    unwindCaptures(r);
    if (p >= end) return SearchResult::NoMatch;
    p = nextCandidate(program, text, beginning, end, p + 1, searchStart);
    if (p < 0) return SearchResult::NoMatch;
  }
}

}  // namespace tolbrisk::regex
