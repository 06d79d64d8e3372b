// The backtracker of plain rows; see linear_matcher.h.
//
// An attempt runs the items left to right. Each item records where it began (what the groups
// read), and each loop that may still give back or take more is a choice; the choices stand in
// item order, so a failure goes back to the last one, which moves its count by a unit, and
// the items after it run again from there. The per-item records live in the runner's track
// stack and the choices on its group stack: the interpreter sets both up afresh on each run,
// so the two never need them at the same time. A lookahead runs its row the same way above
// the choices before it, and drops the choices it made once it has its answer, as .NET's
// lookarounds are atomic; an alternation tries its rows in turn from the same place.
#include "linear_matcher.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "interpreter.h"
#include "program.h"
#include "run_captures.h"
#include "start_scan.h"
#include "stop_flag.h"
#include "tolbrisk/regex/dotnet_regex.h"
#include "unit_match.h"

namespace tolbrisk::regex {
namespace {

// Steps a search may take here before the interpreter goes on with it: ordinary names take
// a few, and past this the interpreter soon memoizes (as it does after kMemoAfterSteps).
constexpr std::uint64_t kHandOverSteps = 2'048;

enum class Outcome { Match, Fail, Timeout, HandOver };

// The registers of one search.
struct Row {
  const Program& program;
  const LinearItem* items;
  int count;                // of items
  const int* alternatives;  // the first item of each, then count
  int alternativeCount;
  const char16_t* text;
  int beg;
  int end;
  int start;  // where \G holds
  // Per item: where it began (and at count, where the match ends); for a loop with a choice,
  // how many more units it may give back or take, and where its next choice is taken from.
  int* at;
  int* left;
  int* resume;
  int* choices;  // item indexes, the last choice on top
  std::uint64_t steps;
  std::uint64_t checkAt = 0;  // the next step that may end the search: see check
  std::uint64_t handOverAt;

  // Counts a step, as the interpreter counts an opcode run or backtracked into.
  bool spendStep() { return ++steps >= checkAt; }
  // At checkAt: the budget spent, the stop flag raised (looked at every kStopCheckSteps
  // steps, as the interpreter does), or long enough here; else Match, to go on.
  Outcome check() {
    if (steps > kStepBudget) return Outcome::Timeout;
    if (steps >= handOverAt) return Outcome::HandOver;
    if ((steps & (kStopCheckSteps - 1)) == 0 && stopFlagRaised()) return Outcome::Timeout;
    countOn();
    return Outcome::Match;
  }
  void countOn() { checkAt = std::min({(steps | (kStopCheckSteps - 1)) + 1, kStepBudget + 1, handOverAt}); }
};

// Whether c passes the unit test of item.
bool passes(const Program& program, const LinearItem& item, char16_t c) {
  switch (item.test) {
    case LinearItem::One:
      return c == item.operand;
    case LinearItem::Notone:
      return c != item.operand;
    case LinearItem::Set:
      return contains(program.sets, item.operand, c);
    case LinearItem::Fold:
      return (c | item.extra) == item.operand;
    default:  // Range
      return static_cast<unsigned>(c - item.operand) <= static_cast<unsigned>(item.extra);
  }
}

// f called with the unit test of item as a function of the unit, one function per kind of
// test, so that a loop over units in f makes no choice of test per unit.
template <class F>
auto withUnitTest(const Program& program, const LinearItem& item, F f) {
  const int operand = item.operand;
  const unsigned extra = static_cast<unsigned>(item.extra);
  switch (item.test) {
    case LinearItem::One:
      return f([operand](char16_t c) { return c == operand; });
    case LinearItem::Notone:
      return f([operand](char16_t c) { return c != operand; });
    case LinearItem::Set:
      return f([&program, operand](char16_t c) { return contains(program.sets, operand, c); });
    case LinearItem::Fold:
      return f([operand, extra](char16_t c) { return (c | extra) == static_cast<unsigned>(operand); });
    default:  // Range
      return f([operand, extra](char16_t c) { return static_cast<unsigned>(c - operand) <= extra; });
  }
}

// How many units from pos, up to limit, pass the unit test of item: a tight loop per test.
[[gnu::noinline]] int countPassing(const Program& program, const LinearItem& item, const char16_t* text,
                                   int pos, int limit) {
  return withUnitTest(program, item, [&](auto test) { return countWhile(text, pos, false, limit, test); });
}

// Whether c is a unit the follower of loop item (which has one) can begin with.
bool followerBegins(const Program& program, const LinearItem& item, char16_t c) {
  const FindShortcuts::UnitTest& test = item.followTest;
  return test.set >= 0 ? contains(program.sets, test.set, c) : (c | test.fold) == test.value;
}

// Whether the units of a Row, from its first test on, pass at pos.
bool rowPasses(const LinearPlan& plan, const Program& program, const LinearItem& item, const char16_t* text,
               int pos) {
  const FindShortcuts::UnitTest* test = plan.rowTests.data() + item.operand;
  for (int i = 0; i < item.least; ++i, ++test) {
    const char16_t c = text[pos + i];
    if (test->set >= 0 ? !contains(program.sets, test->set, c) : (c | test->fold) != test->value)
      return false;
  }
  return true;
}

// Whether what follows loop item can begin at pos: a unit of its follower's set is there.
bool followerMayBegin(const Row& row, const LinearItem& item, int pos) {
  return item.follow < 0 || (pos < row.end && followerBegins(row.program, item, row.text[pos]));
}

// A lazy loop at pos taking one unit more, and on as long as its follower cannot begin, with
// left more it may take after that unit: false when it cannot.
bool takeMore(const Row& row, const LinearItem& item, int& pos, int& left) {
  const Program& program = row.program;
  return withUnitTest(program, item, [&](auto takes) {
    if (!takes(row.text[pos])) return false;
    ++pos;
    auto follows = [&program, &item](char16_t c) { return followerBegins(program, item, c); };
    return item.follow < 0 || takeToFollower(follows, takes, row.text, row.end, pos, left);
  });
}

// A greedy loop giving back to at, with left more it may give: back to where its follower
// can begin.
bool giveBack(const Row& row, const LinearItem& item, int& at, int& left) {
  const Program& program = row.program;
  auto follows = [&program, &item](char16_t c) { return followerBegins(program, item, c); };
  return item.follow < 0 || giveBackToFollower(follows, row.text, at, left);
}

// A loop's choice from pos, where left more units may be given back (greedy) or taken (lazy):
// there is one when left > 0.
void addChoice(Row& row, int i, int pos, int left, bool greedy) {
  if (left <= 0) return;
  row.left[i] = left - 1;
  row.resume[i] = greedy ? pos - 1 : pos;
  *row.choices++ = i;
}

// A loop forward from pos, with room units ahead, after its least: as many more as it may
// (greedy, atomic) or none yet (lazy), leaving a choice where there is one. Where its
// follower cannot begin there, it goes straight on (lazy) or back (greedy) to where it can,
// as backtracking into it would at once.
bool runLoop(Row& row, int i, const LinearItem& item, int& pos, int room) {
  if (item.kind == LinearItem::Lazy) {
    if (item.least > 0 &&
        (room < item.least || countPassing(row.program, item, row.text, pos, item.least) < item.least))
      return false;
    pos += item.least;
    int left = std::min(item.most - item.least, room - item.least);
    if (!followerMayBegin(row, item, pos) && (left-- == 0 || !takeMore(row, item, pos, left))) return false;
    addChoice(row, i, pos, left, false);
    return true;
  }
  const int taken = countPassing(row.program, item, row.text, pos, std::min(item.most, room));
  if (taken < item.least) return false;
  pos += taken;
  if (item.kind != LinearItem::Greedy) return true;
  int left = taken - item.least;
  if (!followerMayBegin(row, item, pos)) {
    if (left-- == 0) return false;
    --pos;
    if (!giveBack(row, item, pos, left)) return false;
  }
  addChoice(row, i, pos, left, true);
  return true;
}

// Whether the lookahead of Scan item matches at pos: the unit it looks for comes within its
// most units and before the first of the unit its loop stops at, in one scan for the two.
bool scanAhead(const Row& row, const LinearItem& item, int pos) {
  const char16_t unit = static_cast<char16_t>(item.operand);
  const char16_t stop = static_cast<char16_t>(item.extra);
  const int limit = row.end - pos > item.most ? pos + item.most + 1 : row.end;
  const int found = skipToFew({2, {unit, stop, stop}}, row.text, pos, limit);
  return found < limit && row.text[found] == unit;
}

// Runs item i forward from pos: false when it fails there. The fixed kinds take their least
// units, one dispatch for all.
bool runItem(Row& row, int i, int& pos) {
  const LinearItem& item = row.items[i];
  const Program& program = row.program;
  const char16_t* const text = row.text;
  const int room = row.end - pos;
  row.at[i] = pos;
  switch (item.kind) {
    case LinearItem::Units:
      if (room < item.least ||
          (item.least == 1 ? !passes(program, item, text[pos])
                           : countPassing(program, item, text, pos, item.least) < item.least))
        return false;
      break;
    case LinearItem::Row:
      if (room < item.least || !rowPasses(program.linear, program, item, text, pos)) return false;
      break;
    case LinearItem::Text: {
      const char16_t* units = program.text.data() + item.operand;
      if (room < item.least || !std::equal(units, units + item.least, text + pos)) return false;
      break;
    }
    case LinearItem::Anchor:
      return !anchorFails(item.operand, text, row.beg, row.end, row.start, pos);
    case LinearItem::Look: {
      const bool there = item.behind ? pos > row.beg : room > 0;
      return (there && passes(program, item, text[item.behind ? pos - 1 : pos])) != item.negated;
    }
    default:
      return runLoop(row, i, item, pos, room);
  }
  pos += item.least;
  return true;
}

// The next choice of loop j: a greedy loop gives back a unit (to where its follower's unit
// is), a lazy one takes one more (up to where it is). False when the loop has none left that
// can hold; otherwise pos is where the items after it run from.
bool takeChoice(Row& row, int j, int& pos) {
  const LinearItem& item = row.items[j];
  int left = row.left[j];
  if (item.kind == LinearItem::Greedy) {
    int at = row.resume[j];
    if (!giveBack(row, item, at, left)) return false;
    pos = at;
    row.resume[j] = at - 1;
  } else {
    pos = row.resume[j];
    if (!takeMore(row, item, pos, left)) return false;
    row.resume[j] = pos;
  }
  row.left[j] = left - 1;
  return true;
}

template <bool kOuter>
Outcome runItems(Row& row, int first, int last, int& pos);

// The lookahead at item i (Ahead or Scan), at pos: Match where it holds, Fail where not, or why the search
// ends. Zero width, and atomic: the choices of its row are dropped once it has an answer.
Outcome runAhead(Row& row, int i, int pos) {
  const LinearItem& item = row.items[i];
  row.at[i] = pos;
  if (item.kind == LinearItem::Scan)
    return scanAhead(row, item, pos) != item.negated ? Outcome::Match : Outcome::Fail;
  int* const before = row.choices;
  const Outcome ahead = runItems<false>(row, i + 1, i + 1 + item.least, pos);
  row.choices = before;
  if (ahead == Outcome::Timeout || ahead == Outcome::HandOver) return ahead;
  return (ahead == Outcome::Match) != item.negated ? Outcome::Match : Outcome::Fail;
}

// Runs items [first, last) from pos, backtracking over the choices they make, to Match with
// pos where they end, or Fail with every choice they made taken back. Items that may hold
// lookaheads (kOuter) run each lookahead's row by a run of its own, which holds none.
template <bool kOuter>
Outcome runItems(Row& row, int first, int last, int& pos) {
  int* const firstChoice = row.choices;
  int i = first;
  for (;;) {
    if (i == last) return Outcome::Match;
    if (row.spendStep()) {
      const Outcome outcome = row.check();
      if (outcome != Outcome::Match) return outcome;
    }
    if (kOuter && row.items[i].kind >= LinearItem::Ahead) {  // or Scan
      const Outcome ahead = runAhead(row, i, pos);
      if (ahead == Outcome::Match) {
        i += 1 + row.items[i].least;
        continue;
      }
      if (ahead != Outcome::Fail) return ahead;
    } else if (runItem(row, i, pos)) {
      ++i;
      continue;
    }
    // Back to the last choice that holds; a loop whose last choice was taken leaves the
    // stack, as the interpreter pushes no frame for it.
    for (;;) {
      if (row.choices == firstChoice) return Outcome::Fail;
      if (row.spendStep()) {
        const Outcome outcome = row.check();
        if (outcome != Outcome::Match) return outcome;
      }
      const int j = row.choices[-1];
      const bool held = takeChoice(row, j, pos);
      if (!held || row.left[j] < 0) --row.choices;
      if (held) {
        i = j + 1;
        break;
      }
    }
  }
}

// One attempt from p: of a plain row (kRich false), its items; else each alternative in turn
// until one matches, with the lookaheads' rows.
template <bool kRich>
Outcome attempt(Row& row, int p) {
  int first = 0;
  int from = p;
  // Where group 0 begins, which item 0 records again, unless the first alternative is empty.
  row.at[0] = p;
  if (row.program.start.prefixUnits > 0) {
    // The units the start scan has matched here already: item 0.
    from = p + row.program.start.prefixUnits;
    first = 1;
  }
  if constexpr (!kRich) {
    const Outcome outcome = runItems<false>(row, first, row.count, from);
    if (outcome == Outcome::Match) row.at[row.count] = from;
    return outcome;
  }
  for (int k = p > row.beg ? row.program.linear.beginningAlternatives : 0; k < row.alternativeCount; ++k) {
    int pos = from;
    const Outcome outcome =
        runItems<true>(row, k == 0 ? first : row.alternatives[k], row.alternatives[k + 1], pos);
    if (outcome == Outcome::Match) row.at[row.count] = pos;
    if (outcome != Outcome::Fail) return outcome;
  }
  return Outcome::Fail;
}

// The captures of a match, in the order the interpreter makes them, checked as it checks them;
// each slot counted from zero at its first. The crawl that would undo them is left empty, as
// nothing undoes a match.
void keepCaptures(Runner& r, const LinearPlan& plan, const int* at) {
  const std::size_t slots = static_cast<std::size_t>(r.program->slotCount);
  if (r.captures.size() < slots) r.captures.resize(slots);
  r.captureCount.resize(slots);
  r.crawl.clear();
  r.balancing = false;
  r.captureOutside = false;
  for (const LinearCapture& group : plan.captures) {
    if (group.first) r.captureCount[static_cast<std::size_t>(group.slot)] = 0;
    checkCapture(r, at[group.from], at[group.to]);
    addCapture(r, group.slot, at[group.from], at[group.to] - at[group.from]);
  }
  r.pos = at[plan.itemCount];
}

// The next place from p an attempt may match at: nextCandidate's, or past the beginning of an
// alternation whose one alternative left begins with a loop with a known follower, the place
// before the follower's next unit by the loop's units there.
inline int nextPlace(const Program& program, const char16_t* text, int beginning, int end, int p,
                     int searchStart) {
  const LinearPlan& plan = program.linear;
  if (p <= beginning || plan.pastFollowSet < 0)
    return nextCandidate(program, text, beginning, end, p, searchStart);
  const int q = skipToSet(program, plan.pastFollowSet, text, p, end);
  return q >= end ? -1 : backOverLoop(program, plan.pastLoopSet, text, p, q);
}

enum class LinearResult { Matched, NoMatch, Timeout, HandOver };
struct LinearSearch {
  LinearResult result;
  int place;  // HandOver: where the interpreter is to go on
};

// The leftmost match from p, a place nextCandidate gave, with the runner aimed at the search.
template <bool kRich>
LinearSearch searchLinear(Runner& r, int p) {
  const Program& program = *r.program;
  const LinearPlan& plan = program.linear;
  const std::size_t count = static_cast<std::size_t>(plan.itemCount);
  if (r.track.size() < count * 3 + 1) r.track.resize(count * 3 + 1);
  if (r.group.size() < count) r.group.resize(count);
  int* const records = r.track.data();
  Row row{program,
          plan.items.data(),
          static_cast<int>(count),
          plan.alternatives.data(),
          static_cast<int>(plan.alternatives.size()) - 1,
          r.text,
          r.beginning,
          r.end,
          r.start,
          records,
          records + count + 1,
          records + count * 2 + 1,
          r.group.data(),
          r.steps,
          0,
          r.searchSteps + kHandOverSteps};
  row.countOn();
  for (;;) {
    const Outcome outcome = attempt<kRich>(row, p);
    r.steps = row.steps;
    switch (outcome) {
      case Outcome::Match:
        keepCaptures(r, plan, row.at);
        return {LinearResult::Matched, p};
      case Outcome::Timeout:
        return {LinearResult::Timeout, p};
      case Outcome::HandOver:
        return {LinearResult::HandOver, p};
      case Outcome::Fail:
        break;
    }
    if (p >= r.end) return {LinearResult::NoMatch, p};
    p = kRich ? nextPlace(program, r.text, r.beginning, r.end, p + 1, r.start)
              : nextCandidate(program, r.text, r.beginning, r.end, p + 1, r.start);
    if (p < 0) return {LinearResult::NoMatch, p};
  }
}

}  // namespace

[[gnu::flatten]] SearchResult searchRow(Runner& r, const Program& program, const char16_t* text,
                                        int beginning, int end, int startAt, int searchStart) {
  const int p = nextPlace(program, text, beginning, end, startAt, searchStart);
  if (p < 0) return SearchResult::NoMatch;
  aimRunner(r, program, text, beginning, end, searchStart);
  // A plain row's search is made without the alternatives and lookaheads it does not have.
  const LinearSearch row = program.linear.rich ? searchLinear<true>(r, p) : searchLinear<false>(r, p);
  switch (row.result) {
    case LinearResult::Matched: {
      const bool sound = !r.captureOutside && matchIndex(r, 0) >= startAt;
      assert(sound && "the matcher of rows made a capture outside the text");
      return sound ? SearchResult::Matched : SearchResult::Fault;
    }
    case LinearResult::NoMatch:
      return SearchResult::NoMatch;
    case LinearResult::Timeout:
      return SearchResult::Timeout;
    case LinearResult::HandOver:
      break;
  }
  // The interpreter from the place reached: no match begins before it.
  return search(r, program, text, beginning, end, row.place, searchStart);
}

}  // namespace tolbrisk::regex
