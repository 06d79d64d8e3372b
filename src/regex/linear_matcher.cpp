// The backtracker of plain rows; see linear_matcher.h.
//
// An attempt runs the items left to right. Each item records where it began (what the marks
// and captures read), and each loop that may still give back or take more is a choice; the
// choices stand in item order, so a failure goes back to the last one, which moves its count
// by a unit, and the items after it run again from there. The per-item records live in the
// runner's track stack and the choices on its group stack: the interpreter sets both up afresh
// on each run, and this way neither is needed at the same time.
#include "linear_matcher.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "run_captures.h"
#include "start_scan.h"
#include "stop_flag.h"
#include "tolbrisk/regex/dotnet_regex.h"
#include "unit_match.h"

namespace tolbrisk::regex {
namespace {

// Steps a search may take here before the interpreter goes on with it: ordinary names take
// tens, and past this the interpreter soon memoizes (as it does after kMemoAfterSteps).
constexpr std::uint64_t kHandOverSteps = 2'048;

enum class Outcome { Match, Fail, Timeout, HandOver };

// The registers of one search.
struct Row {
  const Program& program;
  const LinearItem* items;
  int count;  // of items
  const char16_t* text;
  int beg;
  int end;
  int start;  // where \G holds
  // Per item: where it began; for a loop with a choice, how many more units it may give back
  // or take, and where its next choice is taken from.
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
  // steps, as the interpreter does), or long enough here; else the next checkAt.
  Outcome check() {
    if (steps > kStepBudget) return Outcome::Timeout;
    if (steps >= handOverAt) return Outcome::HandOver;
    if ((steps & (kStopCheckSteps - 1)) == 0 && stopFlagRaised()) return Outcome::Timeout;
    countOn();
    return Outcome::Match;  // go on
  }
  void countOn() { checkAt = std::min({(steps | (kStopCheckSteps - 1)) + 1, kStepBudget + 1, handOverAt}); }
};

// Runs item i forward from pos: false when it fails there.
bool runItem(Row& row, int i, int& pos) {
  const LinearItem& item = row.items[i];
  const Program& program = row.program;
  row.at[i] = pos;
  switch (item.kind) {
    case LinearItem::Units:
      if (item.count == 1) {
        if (pos == row.end || !kindMatches(program, item.test, item.operand, row.text[pos])) return false;
      } else if (row.end - pos < item.count || countKind(program, row.text, pos, false, item.test,
                                                         item.operand, item.count) < item.count) {
        return false;
      }
      pos += item.count;
      return true;
    case LinearItem::Row:
      if (row.end - pos < item.count ||
          !rowMatches(program, program.code.data() + item.code, row.text, pos))
        return false;
      pos += item.count;
      return true;
    case LinearItem::Text: {
      if (row.end - pos < item.count) return false;
      const char16_t* units = program.text.data() + item.operand;
      if (!std::equal(units, units + item.count, row.text + pos)) return false;
      pos += item.count;
      return true;
    }
    case LinearItem::Greedy:
    case LinearItem::Atomic: {
      const int limit = std::min(item.count, row.end - pos);
      const int taken = countKind(program, row.text, pos, false, item.test, item.operand, limit);
      pos += taken;
      if (taken > 0 && item.kind == LinearItem::Greedy) {
        row.left[i] = taken - 1;
        row.resume[i] = pos - 1;
        *row.choices++ = i;
      }
      return true;
    }
    case LinearItem::Lazy: {
      const int limit = std::min(item.count, row.end - pos);
      if (limit > 0) {
        row.left[i] = limit - 1;
        row.resume[i] = pos;
        *row.choices++ = i;
      }
      return true;
    }
    case LinearItem::Anchor:
      return anchorHolds(item.operand, row.text, row.beg, row.end, row.start, pos);
    case LinearItem::Mark:
    case LinearItem::Capture:
      return true;
  }
  return false;
}

// The next choice of loop j: a greedy loop gives back a unit (to where its follower's unit
// is), a lazy one takes one more (up to where it is). False when the loop has none left that
// can hold; otherwise pos is where the items after it run from.
bool takeChoice(Row& row, int j, int& pos) {
  const LinearItem& item = row.items[j];
  const Program& program = row.program;
  int left = row.left[j];
  if (item.kind == LinearItem::Greedy) {
    int at = row.resume[j];
    if (item.follow >= 0 && !giveBackToFollower(program, item.follow, row.text, at, left)) return false;
    pos = at;
    row.resume[j] = at - 1;
  } else {
    pos = row.resume[j];
    if (!kindMatches(program, item.test, item.operand, row.text[pos])) return false;
    ++pos;
    if (item.follow >= 0 && !takeToFollower(program, item.follow, OpOnerep + item.test, item.operand,
                                            row.text, row.end, pos, left))
      return false;
    row.resume[j] = pos;
  }
  row.left[j] = left - 1;
  return true;
}

// One attempt from p; on a match, end is where it ends.
Outcome attempt(Row& row, int p, int& end) {
  int* const firstChoice = row.choices;
  int i = 0;
  int pos = p;
  const StartPlan& plan = row.program.start;
  if (plan.prefixUnits > 0) {
    // Group 0's mark, then the units the start scan has matched here already.
    row.at[0] = p;
    pos = p + plan.prefixUnits;
    i = row.program.linearAfterPrefix;
  }
  for (;;) {
    if (i == row.count) {
      end = pos;
      row.choices = firstChoice;
      return Outcome::Match;
    }
    if (row.spendStep()) {
      const Outcome outcome = row.check();
      if (outcome != Outcome::Match) return outcome;
    }
    if (runItem(row, i, pos)) {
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

// The captures of a match, in the order the interpreter makes them.
void keepCaptures(Runner& r, const Row& row, int end) {
  for (int i = 0; i < row.count; ++i) {
    const LinearItem& item = row.items[i];
    if (item.kind == LinearItem::Capture) capture(r, item.operand, row.at[item.count], row.at[i]);
  }
  r.pos = end;
}

}  // namespace

LinearResult searchLinear(Runner& r, int& p) {
  const Program& program = *r.program;
  const std::size_t count = program.linear.size();
  if (r.track.size() < count * 3) r.track.resize(count * 3);
  if (r.group.size() < count) r.group.resize(count);
  int* const records = r.track.data();
  Row row{program,
          program.linear.data(),
          static_cast<int>(count),
          r.text,
          r.beginning,
          r.end,
          r.start,
          records,
          records + count,
          records + count * 2,
          r.group.data(),
          r.steps,
          0,
          r.searchSteps + kHandOverSteps};
  row.countOn();
  for (;;) {
    int end = 0;
    const Outcome outcome = attempt(row, p, end);
    r.steps = row.steps;
    switch (outcome) {
      case Outcome::Match:
        keepCaptures(r, row, end);
        return LinearResult::Matched;
      case Outcome::Timeout:
        return LinearResult::Timeout;
      case Outcome::HandOver:
        return LinearResult::HandOver;
      case Outcome::Fail:
        break;
    }
    if (p >= r.end) return LinearResult::NoMatch;
    p = nextCandidate(program, r.text, r.beginning, r.end, p + 1, r.start);
    if (p < 0) return LinearResult::NoMatch;
  }
}

}  // namespace tolbrisk::regex
