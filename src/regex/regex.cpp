// The public face of the engine (dotnet_regex.h): compile runs the stages (prescan and parse,
// reductions, loop atomicity, find analysis, writer, the plans of a run) on a tree reused per
// thread; match and nextMatch run a search and copy its capture slots into Match values.
#include "tolbrisk/regex/dotnet_regex.h"

#include "find_analysis.h"
#include "find_match.h"
#include "linear_plan.h"
#include "loop_atomicity.h"
#include "parse_error_text.h"
#include "pattern_parser.h"
#include "pattern_scanner.h"
#include "program.h"
#include "start_scan.h"
#include "thread_scratch.h"
#include "tree_reduce.h"

namespace tolbrisk::regex {
namespace {

Match collectMatch(const Runner& runner, const Program& program) {
  Match m;
  m.status = MatchStatus::Matched;
  m.groups.resize(static_cast<std::size_t>(program.slotCount));
  for (int slot = 0; slot < program.slotCount; ++slot) {
    Group& g = m.groups[static_cast<std::size_t>(slot)];
    g.number = numberOfSlot(program.captures, slot);
    g.name = nameOfSlot(program.captures, slot);
    int count = runner.captureCount[static_cast<std::size_t>(slot)];
    const std::vector<int>& list = runner.captures[static_cast<std::size_t>(slot)];
    g.captures.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      g.captures.push_back(
          {list[static_cast<std::size_t>(i) * 2], list[static_cast<std::size_t>(i) * 2 + 1]});
    g.success = count > 0;
    if (g.success) {
      g.index = g.captures.back().index;
      g.length = g.captures.back().length;
    }
  }
  return m;
}

Match noMatch(int beginning, int end) {
  Match none;
  none.textBeginning = beginning;
  none.textEnd = end;
  return none;
}

// A range or start outside the input finds nothing, so the interpreter never reads past it.
Match runSearch(const Regex& regex, std::u16string_view input, int beginning, int end, int from,
                int searchStart) {
  if (beginning < 0 || end > static_cast<int>(input.size()) || from < beginning || from > end)
    return noMatch(beginning, end);
  const Program& program = *regex.program;
  Runner& runner = threadRunner();
  runner.steps = 0;
  Match m;
  SearchResult found = findMatch(runner, program, input.data(), beginning, end, from, searchStart);
  if (found == SearchResult::Matched)
    m = collectMatch(runner, program);
  else if (found == SearchResult::Timeout)
    m.status = MatchStatus::Timeout;
  else if (found == SearchResult::Fault)
    m.status = MatchStatus::EngineFault;
  m.textBeginning = beginning;
  m.textEnd = end;
  return m;
}

}  // namespace

CompileResult compile(std::u16string_view pattern, unsigned options) {
  CompileResult result;
  try {
    // Reused so a compile allocates little. No stage calls back into compile, so it is never
    // re-entered; a failure thrown mid-compile leaves the tree as it is, and the next
    // parsePattern resets it before use.
    Tree& tree = threadScratch<Tree>();
    parsePattern(tree, pattern, options);
    reduceTree(tree);
    makeLoopsAtomic(tree);
    FindShortcuts find = analyzeFind(tree);
    auto program = std::make_shared<Program>(writeProgram(tree));
    program->find = std::move(find);
    program->start = planStart(*program);
    planLinear(*program);
    result.ok = true;
    result.regex.program = std::move(program);
  } catch (const ParseFailure& failure) {
    result.error.kind = failure.kind;
    result.error.offset = failure.offset;
    result.error.message = describeParseError(pattern, failure.kind, failure.offset);
  }
  return result;
}

Match match(const Regex& regex, std::u16string_view input, int startat) {
  int end = static_cast<int>(input.size());
  return runSearch(regex, input, 0, end, startat, startat);
}

Match match(const Regex& regex, std::u16string_view input, int beginning, int length) {
  if (beginning < 0 || length < 0 || length > static_cast<int>(input.size()) - beginning)
    return noMatch(beginning, beginning);
  return runSearch(regex, input, beginning, beginning + length, beginning, beginning);
}

Match nextMatch(const Regex& regex, std::u16string_view input, const Match& previous) {
  if (previous.status != MatchStatus::Matched) return previous;
  const Group& whole = previous.groups.front();
  int from = whole.index + whole.length;
  int searchStart = from;
  if (whole.length == 0) {
    if (from >= previous.textEnd) return noMatch(previous.textBeginning, previous.textEnd);
    ++from;
  }
  return runSearch(regex, input, previous.textBeginning, previous.textEnd, from, searchStart);
}

std::vector<int> groupNumbers(const Regex& regex) {
  const CaptureTable& captures = regex.program->captures;
  std::vector<int> numbers;
  for (int slot = 0; slot < captures.count; ++slot) numbers.push_back(numberOfSlot(captures, slot));
  return numbers;
}

std::vector<std::u16string> groupNames(const Regex& regex) {
  const CaptureTable& captures = regex.program->captures;
  std::vector<std::u16string> names;
  for (int slot = 0; slot < captures.count; ++slot) names.push_back(nameOfSlot(captures, slot));
  return names;
}

int groupNumberFromName(const Regex& regex, std::u16string_view name) {
  const CaptureTable& captures = regex.program->captures;
  return numberOfName(captures, name);
}

std::u16string groupNameFromNumber(const Regex& regex, int number) {
  const CaptureTable& captures = regex.program->captures;
  int slot = slotOfNumber(captures, number);
  return slot < 0 ? std::u16string() : nameOfSlot(captures, slot);
}

}  // namespace tolbrisk::regex
