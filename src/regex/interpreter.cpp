// The backtracking interpreter; see interpreter.h. Each opcode runs forward, and knows how to
// undo or retry itself when backtracking reaches it: the track stack holds, per choice point,
// its data and then the code position to resume, negated for an opcode's second way back.
// The loop and capture opcodes keep .NET's exact rules (a loop iteration that matched empty
// ends the loop; balancing groups cancel the capture they pop), so results agree capture for
// capture.
#include "interpreter.h"

#include <algorithm>
#include <utility>

#include "tolbrisk/regex/dotnet_regex.h"

namespace tolbrisk::regex {
namespace {

void addCapture(Runner& r, int slot, int index, int length) {
  std::vector<int>& list = r.captures[static_cast<std::size_t>(slot)];
  int count = r.captureCount[static_cast<std::size_t>(slot)];
  std::size_t need = static_cast<std::size_t>(count) * 2 + 2;
  if (list.size() < need) list.resize(std::max(need, list.size() * 2));
  list[static_cast<std::size_t>(count) * 2] = index;
  list[static_cast<std::size_t>(count) * 2 + 1] = length;
  r.captureCount[static_cast<std::size_t>(slot)] = count + 1;
}

int entry(const Runner& r, int slot, int i) {
  return r.captures[static_cast<std::size_t>(slot)][static_cast<std::size_t>(i)];
}
int countOf(const Runner& r, int slot) {
  return r.captureCount[static_cast<std::size_t>(slot)];
}

void capture(Runner& r, int slot, int start, int end) {
  if (end < start) std::swap(start, end);
  r.crawl.push_back(slot);
  addCapture(r, slot, start, end - start);
}

// Pops the slot's last capture: a pair of negative entries pointing back at what it cancels.
void balanceCapture(Runner& r, int slot) {
  r.balancing = true;
  int target = countOf(r, slot) * 2 - 2;
  if (entry(r, slot, target) < 0) target = -3 - entry(r, slot, target);
  target -= 2;
  if (target >= 0 && entry(r, slot, target) < 0)
    addCapture(r, slot, entry(r, slot, target), entry(r, slot, target + 1));
  else
    addCapture(r, slot, -3 - target, -4 - target);
}

// (?<a-b>...): the text between b's last capture and here goes to a, and b's capture is popped.
void transferCapture(Runner& r, int slot, int balanced, int start, int end) {
  if (end < start) std::swap(start, end);
  int start2 = matchIndex(r, balanced);
  int end2 = start2 + matchLength(r, balanced);
  if (start >= end2) {
    end = start;
    start = end2;
  } else if (end <= start2) {
    start = start2;
  } else {
    if (end > end2) end = end2;
    if (start2 > start) start = start2;
  }
  r.crawl.push_back(balanced);
  balanceCapture(r, balanced);
  if (slot != -1) {
    r.crawl.push_back(slot);
    addCapture(r, slot, start, end - start);
  }
}

void uncapture(Runner& r) {
  int slot = r.crawl.back();
  r.crawl.pop_back();
  --r.captureCount[static_cast<std::size_t>(slot)];
}

// Undoes every capture of the attempt: each one is on the crawl stack, so this costs what the
// attempt did and not the pattern's number of groups.
void unwindCaptures(Runner& r) {
  while (!r.crawl.empty()) uncapture(r);
}

// Removes the captures that balancing groups cancelled, with the entries that cancelled them.
void tidyCaptures(Runner& r) {
  if (!r.balancing) return;
  for (std::size_t slot = 0; slot < r.captures.size(); ++slot) {
    std::vector<int>& list = r.captures[slot];
    int limit = r.captureCount[slot] * 2;
    int i = 0;
    while (i < limit && list[static_cast<std::size_t>(i)] >= 0) ++i;
    int j = i;
    for (; i < limit; ++i) {
      if (list[static_cast<std::size_t>(i)] < 0) {
        --j;
      } else {
        list[static_cast<std::size_t>(j)] = list[static_cast<std::size_t>(i)];
        ++j;
      }
    }
    r.captureCount[slot] = j / 2;
  }
  r.balancing = false;
}

bool equalIgnoringCase(char16_t a, char16_t b) {
  if (a == b) return true;
  char16_t equivalents[4];
  int count = caseEquivalents(a, equivalents);
  for (int i = 0; i < count; ++i)
    if (equivalents[i] == b) return true;
  return false;
}

bool isBoundary(const Runner& r, int index) {
  bool before = index > r.beginning && isBoundaryWordChar(r.text[index - 1]);
  bool after = index < r.end && isBoundaryWordChar(r.text[index]);
  return before != after;
}

enum class RunResult { Done, Timeout };

// Runs the program once from r.pos; a match leaves a capture in slot 0.
RunResult run(Runner& r) {
  const Program& program = *r.program;
  const int* code = program.code.data();
  const char16_t* text = r.text;
  const int beg = r.beginning;
  const int end = r.end;
  int pos = r.pos;
  int ip = 0;
  int tt = 0;
  int st = 0;
  if (r.track.size() < 64) r.track.resize(64);
  if (r.stack.size() < 64) r.stack.resize(64);
  int* T = r.track.data();
  // The grouping stack starts above a floor of spare slots: a pattern whose empty lazy
  // iterations unbalance the stack (see OpLazybranchmark) reads them instead of memory
  // outside, and the run is abandoned at the next step.
  constexpr int kFloor = 8;
  int* S = r.stack.data() + kFloor;
  // Whether a depth saved by Setjump can still be returned to; an unbalanced grouping stack
  // may hand back anything, and the run is abandoned rather than trusting it.
  auto unwindable = [&](int trackTo, int crawlTo) {
    return trackTo >= 0 && trackTo <= tt && crawlTo >= 0 && crawlTo <= static_cast<int>(r.crawl.size());
  };
  // Room for the largest frame any one opcode pushes, forward or backtracking.
  auto makeRoom = [&] {
    if (tt + 8 > static_cast<int>(r.track.size())) {
      r.track.resize(r.track.size() * 2);
      T = r.track.data();
    }
    if (st + kFloor + 8 > static_cast<int>(r.stack.size())) {
      r.stack.resize(r.stack.size() * 2);
      S = r.stack.data() + kFloor;
    }
  };

  for (;;) {
    makeRoom();
    if (++r.steps > kStepBudget) return RunResult::Timeout;
    if (st < 0 || pos < beg || pos > end) goto abandon;

    const int op = code[ip];
    const bool rtl = (op & OpRightToLeft) != 0;
    const int bump = rtl ? -1 : 1;
    const int forwardChars = rtl ? pos - beg : end - pos;

    switch (op & OpCodeMask) {
      case OpStop:
        r.pos = pos;
        return RunResult::Done;
      case OpNothing:
        goto backtrack;
      case OpGoto:
        ip = code[ip + 1];
        continue;
      case OpTestref:
        if (!isMatched(r, code[ip + 1])) goto backtrack;
        ip += 2;
        continue;
      case OpLazybranch:
        T[tt++] = pos;
        T[tt++] = ip;
        ip += 2;
        continue;
      case OpSetmark:
        S[st++] = pos;
        T[tt++] = ip;
        ip += 1;
        continue;
      case OpNullmark:
        S[st++] = -1;
        T[tt++] = ip;
        ip += 1;
        continue;
      case OpGetmark:
        --st;
        T[tt++] = S[st];
        T[tt++] = ip;
        pos = S[st];
        ip += 1;
        continue;
      case OpCapturemark: {
        int slot = code[ip + 1];
        int balanced = code[ip + 2];
        if (balanced != -1 && !isMatched(r, balanced)) goto backtrack;
        int mark = S[--st];
        if (balanced != -1)
          transferCapture(r, slot, balanced, mark, pos);
        else
          capture(r, slot, mark, pos);
        T[tt++] = mark;
        T[tt++] = ip;
        ip += 3;
        continue;
      }
      case OpBranchmark: {
        int mark = S[--st];
        if (pos != mark) {
          T[tt++] = mark;
          T[tt++] = pos;
          T[tt++] = ip;
          S[st++] = pos;
          ip = code[ip + 1];
        } else {
          T[tt++] = mark;
          T[tt++] = -ip;
          ip += 2;
        }
        continue;
      }
      case OpLazybranchmark: {
        // Leaving the loop after an iteration. After an empty one the loop is not tried again,
        // and the grouping stack is left as it is: the second way back knows from its flag
        // whether it has a mark of its own to pop.
        int oldMark = S[--st];
        if (pos != oldMark) {
          T[tt++] = oldMark != -1 ? oldMark : pos;
          T[tt++] = pos;
          T[tt++] = ip;
        } else {
          T[tt++] = oldMark;
          T[tt++] = 0;
          T[tt++] = -ip;
        }
        ip += 2;
        continue;
      }
      case OpSetcount:
        S[st++] = pos;
        S[st++] = code[ip + 1];
        T[tt++] = ip;
        ip += 2;
        continue;
      case OpNullcount:
        S[st++] = -1;
        S[st++] = code[ip + 1];
        T[tt++] = ip;
        ip += 2;
        continue;
      case OpBranchcount: {
        st -= 2;
        int mark = S[st];
        int count = S[st + 1];
        int matched = pos - mark;
        if (count >= code[ip + 2] || (matched == 0 && count >= 0)) {
          T[tt++] = mark;
          T[tt++] = count;
          T[tt++] = -ip;
          ip += 3;
        } else {
          T[tt++] = mark;
          T[tt++] = ip;
          S[st++] = pos;
          S[st++] = count + 1;
          ip = code[ip + 1];
        }
        continue;
      }
      case OpLazybranchcount: {
        st -= 2;
        int mark = S[st];
        int count = S[st + 1];
        if (count < 0) {
          T[tt++] = mark;
          T[tt++] = -ip;
          S[st++] = pos;
          S[st++] = count + 1;
          ip = code[ip + 1];
        } else {
          T[tt++] = mark;
          T[tt++] = count;
          T[tt++] = pos;
          T[tt++] = ip;
          ip += 3;
        }
        continue;
      }
      case OpSetjump:
        S[st++] = tt;
        S[st++] = static_cast<int>(r.crawl.size());
        T[tt++] = ip;
        ip += 1;
        continue;
      case OpBackjump:
        st -= 2;
        if (!unwindable(S[st], S[st + 1])) goto abandon;
        tt = S[st];
        while (static_cast<int>(r.crawl.size()) != S[st + 1]) uncapture(r);
        goto backtrack;
      case OpForejump:
        st -= 2;
        if (!unwindable(S[st], S[st + 1])) goto abandon;
        tt = S[st];
        T[tt++] = S[st + 1];
        T[tt++] = ip;
        ip += 1;
        continue;

      case OpBol:
        if (pos > beg && text[pos - 1] != u'\n') goto backtrack;
        ip += 1;
        continue;
      case OpEol:
        if (pos < end && text[pos] != u'\n') goto backtrack;
        ip += 1;
        continue;
      case OpBoundary:
        if (!isBoundary(r, pos)) goto backtrack;
        ip += 1;
        continue;
      case OpNonBoundary:
        if (isBoundary(r, pos)) goto backtrack;
        ip += 1;
        continue;
      case OpBeginning:
        if (pos > beg) goto backtrack;
        ip += 1;
        continue;
      case OpStart:
        if (pos != r.start) goto backtrack;
        ip += 1;
        continue;
      case OpEndZ:
        if (pos < end - 1 || (pos == end - 1 && text[pos] != u'\n')) goto backtrack;
        ip += 1;
        continue;
      case OpEnd:
        if (pos < end) goto backtrack;
        ip += 1;
        continue;

      case OpOne:
        if (forwardChars < 1 || text[rtl ? pos - 1 : pos] != code[ip + 1]) goto backtrack;
        pos += bump;
        ip += 2;
        continue;
      case OpNotone:
        if (forwardChars < 1 || text[rtl ? pos - 1 : pos] == code[ip + 1]) goto backtrack;
        pos += bump;
        ip += 2;
        continue;
      case OpSet:
        if (forwardChars < 1 || !contains(program.sets, code[ip + 1], text[rtl ? pos - 1 : pos]))
          goto backtrack;
        pos += bump;
        ip += 2;
        continue;
      case OpMulti: {
        int length = code[ip + 2];
        if (forwardChars < length) goto backtrack;
        const char16_t* str = program.text.data() + code[ip + 1];
        const char16_t* from = text + (rtl ? pos - length : pos);
        if (!std::equal(str, str + length, from)) goto backtrack;
        pos += rtl ? -length : length;
        ip += 3;
        continue;
      }
      case OpRef: {
        int slot = code[ip + 1];
        if (!isMatched(r, slot)) goto backtrack;
        int index = matchIndex(r, slot);
        int length = matchLength(r, slot);
        if (forwardChars < length) goto backtrack;
        const char16_t* from = text + (rtl ? pos - length : pos);
        const char16_t* group = text + index;
        if ((op & OpCaseInsensitive) != 0) {
          for (int i = 0; i < length; ++i)
            if (!equalIgnoringCase(group[i], from[i])) goto backtrack;
        } else if (!std::equal(group, group + length, from)) {
          goto backtrack;
        }
        pos += rtl ? -length : length;
        ip += 2;
        continue;
      }

      case OpOnerep:
      case OpNotonerep:
      case OpSetrep: {
        int count = code[ip + 2];
        if (forwardChars < count) goto backtrack;
        int base = op & OpCodeMask;
        int operand = code[ip + 1];
        for (int i = 0; i < count; ++i) {
          char16_t c = text[rtl ? pos - 1 : pos];
          bool ok = base == OpOnerep      ? c == operand
                    : base == OpNotonerep ? c != operand
                                          : contains(program.sets, operand, c);
          if (!ok) goto backtrack;
          pos += bump;
        }
        ip += 3;
        continue;
      }
      case OpOneloop:
      case OpNotoneloop:
      case OpSetloop:
      case OpOneloopatomic:
      case OpNotoneloopatomic:
      case OpSetloopatomic: {
        int limit = std::min(code[ip + 2], forwardChars);
        int base = op & OpCodeMask;
        int operand = code[ip + 1];
        int taken = 0;
        if (base == OpOneloop || base == OpOneloopatomic) {
          while (taken < limit && text[rtl ? pos - 1 : pos] == operand) {
            pos += bump;
            ++taken;
          }
        } else if (base == OpNotoneloop || base == OpNotoneloopatomic) {
          while (taken < limit && text[rtl ? pos - 1 : pos] != operand) {
            pos += bump;
            ++taken;
          }
        } else {
          while (taken < limit && contains(program.sets, operand, text[rtl ? pos - 1 : pos])) {
            pos += bump;
            ++taken;
          }
        }
        if (taken > 0 && base <= OpSetloop) {
          T[tt++] = taken - 1;
          T[tt++] = pos - bump;
          T[tt++] = ip;
        }
        ip += 3;
        continue;
      }
      case OpOnelazy:
      case OpNotonelazy:
      case OpSetlazy: {
        int limit = std::min(code[ip + 2], forwardChars);
        if (limit > 0) {
          T[tt++] = limit - 1;
          T[tt++] = pos;
          T[tt++] = ip;
        }
        ip += 3;
        continue;
      }
      default:
        goto backtrack;
    }

  backtrack:
    for (;;) {
      if (tt == 0) {
        r.pos = pos;
        return RunResult::Done;
      }
      makeRoom();
      if (++r.steps > kStepBudget) return RunResult::Timeout;
      if (st < 0) goto abandon;
      int resume = T[--tt];
      bool second = resume < 0;
      ip = second ? -resume : resume;
      const int bop = code[ip];
      const bool brtl = (bop & OpRightToLeft) != 0;
      const int bbump = brtl ? -1 : 1;
      switch (bop & OpCodeMask) {
        case OpLazybranch:
          pos = T[--tt];
          ip = code[ip + 1];
          break;
        case OpSetmark:
        case OpNullmark:
          --st;
          continue;
        case OpSetcount:
        case OpNullcount:
          st -= 2;
          continue;
        case OpSetjump:
          st -= 2;
          continue;
        case OpGetmark:
          S[st++] = T[--tt];
          continue;
        case OpCapturemark: {
          S[st++] = T[--tt];
          uncapture(r);
          if (code[ip + 1] != -1 && code[ip + 2] != -1) uncapture(r);
          continue;
        }
        case OpForejump: {
          int crawlTo = T[--tt];
          if (crawlTo < 0 || crawlTo > static_cast<int>(r.crawl.size())) goto abandon;
          while (static_cast<int>(r.crawl.size()) != crawlTo) uncapture(r);
          continue;
        }
        case OpBranchmark:
          if (!second) {
            tt -= 2;
            --st;
            pos = T[tt + 1];
            ++tt;  // the old mark stays, for the second way back
            T[tt++] = -ip;
            ip += 2;
            break;
          }
          S[st++] = T[--tt];
          continue;
        case OpLazybranchmark:
          if (!second) {
            tt -= 2;
            int p = T[tt + 1];
            int oldMark = T[tt];
            T[tt++] = oldMark;
            T[tt++] = 1;  // the mark pushed next is popped again on the second way back
            T[tt++] = -ip;
            S[st++] = p;
            pos = p;
            ip = code[ip + 1];
            break;
          } else {
            int pushedMark = T[--tt];
            int oldMark = T[--tt];
            if (pushedMark != 0) --st;
            S[st++] = oldMark;
            continue;
          }
        case OpBranchcount:
          if (!second) {
            --tt;
            st -= 2;
            int mark = T[tt];
            if (S[st + 1] > 0) {
              pos = S[st];
              int count = S[st + 1] - 1;
              T[tt++] = mark;
              T[tt++] = count;
              T[tt++] = -ip;
              ip += 3;
              break;
            }
            int count = S[st + 1] - 1;
            S[st++] = mark;
            S[st++] = count;
            continue;
          } else {
            tt -= 2;
            S[st++] = T[tt];
            S[st++] = T[tt + 1];
            continue;
          }
        case OpLazybranchcount:
          if (!second) {
            tt -= 3;
            int mark = T[tt];
            int count = T[tt + 1];
            int textpos = T[tt + 2];
            if (count < code[ip + 2] && textpos != mark) {
              pos = textpos;
              S[st++] = textpos;
              S[st++] = count + 1;
              T[tt++] = mark;
              T[tt++] = -ip;
              ip = code[ip + 1];
              break;
            }
            S[st++] = mark;
            S[st++] = count;
            continue;
          } else {
            --tt;
            st -= 2;
            int mark = T[tt];
            int count = S[st + 1] - 1;
            S[st++] = mark;
            S[st++] = count;
            continue;
          }
        case OpOneloop:
        case OpNotoneloop:
        case OpSetloop: {
          tt -= 2;
          int left = T[tt];
          int p = T[tt + 1];
          pos = p;
          if (left > 0) {
            T[tt++] = left - 1;
            T[tt++] = p - bbump;
            T[tt++] = ip;
          }
          ip += 3;
          break;
        }
        case OpOnelazy:
        case OpNotonelazy:
        case OpSetlazy: {
          tt -= 2;
          int left = T[tt];
          int p = T[tt + 1];
          pos = p;
          char16_t c = text[brtl ? pos - 1 : pos];
          int base = bop & OpCodeMask;
          int operand = code[ip + 1];
          bool ok = base == OpOnelazy      ? c == operand
                    : base == OpNotonelazy ? c != operand
                                           : contains(program.sets, operand, c);
          if (!ok) continue;
          pos += bbump;
          if (left > 0) {
            T[tt++] = left - 1;
            T[tt++] = p + bbump;
            T[tt++] = ip;
          }
          ip += 3;
          break;
        }
        default:
          continue;
      }
      break;  // resume running forward at ip
    }
  }

abandon:
  unwindCaptures(r);
  r.pos = pos;
  return RunResult::Done;
}

}  // namespace

bool isMatched(const Runner& r, int slot) {
  int count = countOf(r, slot);
  return count > 0 && entry(r, slot, count * 2 - 1) != -2;
}

int matchIndex(const Runner& r, int slot) {
  int i = entry(r, slot, countOf(r, slot) * 2 - 2);
  return i >= 0 ? i : entry(r, slot, -3 - i);
}

int matchLength(const Runner& r, int slot) {
  int i = entry(r, slot, countOf(r, slot) * 2 - 1);
  return i >= 0 ? i : entry(r, slot, -3 - i);
}

Runner& threadRunner() {
  thread_local Runner runner;
  return runner;
}

SearchResult search(Runner& r, const Program& program, const char16_t* text, int beginning, int end,
                    int startAt, int searchStart) {
  r.program = &program;
  r.text = text;
  r.beginning = beginning;
  r.end = end;
  r.start = searchStart;
  std::size_t slots = static_cast<std::size_t>(program.slotCount);
  if (r.captures.size() < slots) r.captures.resize(slots);
  r.captureCount.assign(slots, 0);
  r.crawl.clear();

  for (int p = startAt;; ++p) {
    switch (program.find.leadingAnchor) {
      case NodeKind::Beginning:
        if (p > beginning) return SearchResult::NoMatch;
        break;
      case NodeKind::Start:
        if (p != searchStart) return SearchResult::NoMatch;
        break;
      case NodeKind::Bol:
        while (p > beginning && p < end && text[p - 1] != u'\n') ++p;
        break;
      default:
        break;
    }
    if (program.find.firstSet >= 0) {
      while (p < end && !contains(program.sets, program.find.firstSet, text[p])) ++p;
      if (p >= end) return SearchResult::NoMatch;
    }
    if (p > end) return SearchResult::NoMatch;

    r.pos = p;
    r.balancing = false;
    if (run(r) == RunResult::Timeout) return SearchResult::Timeout;
    if (r.captureCount[0] > 0) {
      tidyCaptures(r);
      return SearchResult::Matched;
    }
    unwindCaptures(r);
    if (p >= end) return SearchResult::NoMatch;
  }
}

}  // namespace tolbrisk::regex
