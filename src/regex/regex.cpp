// The public face of the engine (dotnet_regex.h): compile runs the stages (prescan and parse,
// reductions, loop atomicity, find analysis, writer) on a tree reused per thread; match and
// nextMatch run the interpreter and copy its capture slots into Match values.
#include "dotnet_regex.h"

#include "find_analysis.h"
#include "interpreter.h"
#include "loop_atomicity.h"
#include "parse_error_text.h"
#include "pattern_parser.h"
#include "pattern_scanner.h"
#include "program.h"
#include "tree_reduce.h"

namespace tolbrisk::regex {
namespace {

Match collectMatch(const Runner& runner, const Program& program) {
  Match m;
  m.status = MatchStatus::Matched;
  m.groups.resize(static_cast<std::size_t>(program.slotCount));
  for (int slot = 0; slot < program.slotCount; ++slot) {
    Group& g = m.groups[static_cast<std::size_t>(slot)];
    g.number = program.captures.numbers[static_cast<std::size_t>(slot)];
    g.name = program.captures.names[static_cast<std::size_t>(slot)];
    int count = runner.captureCount[static_cast<std::size_t>(slot)];
    const std::vector<int>& list = runner.captures[static_cast<std::size_t>(slot)];
    g.captures.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      g.captures.push_back({list[static_cast<std::size_t>(i) * 2], list[static_cast<std::size_t>(i) * 2 + 1]});
    g.success = count > 0;
    if (g.success) {
      g.index = g.captures.back().index;
      g.length = g.captures.back().length;
    }
  }
  return m;
}

Match runSearch(const Regex& regex, std::u16string_view input, int beginning, int end, int from,
                int searchStart) {
  const Program& program = *regex.program;
  Runner& runner = threadRunner();
  Match m;
  SearchResult found = search(runner, program, input.data(), beginning, end, from, searchStart);
  if (found == SearchResult::Matched) m = collectMatch(runner, program);
  else if (found == SearchResult::Timeout) m.status = MatchStatus::Timeout;
  m.textBeginning = beginning;
  m.textEnd = end;
  return m;
}

}  // namespace

CompileResult compile(std::u16string_view pattern, unsigned options) {
  CompileResult result;
  try {
    thread_local Tree tree;
    parsePattern(tree, pattern, options);
    reduceTree(tree);
    makeLoopsAtomic(tree);
    FindShortcuts find = analyzeFind(tree);
    auto program = std::make_shared<Program>(writeProgram(tree));
    program->find = std::move(find);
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
  return runSearch(regex, input, beginning, beginning + length, beginning, beginning);
}

Match nextMatch(const Regex& regex, std::u16string_view input, const Match& previous) {
  if (previous.status != MatchStatus::Matched) return previous;
  const Group& whole = previous.groups.front();
  int from = whole.index + whole.length;
  int searchStart = from;
  if (whole.length == 0) {
    if (from >= previous.textEnd) {
      Match none;
      none.textBeginning = previous.textBeginning;
      none.textEnd = previous.textEnd;
      return none;
    }
    ++from;
  }
  return runSearch(regex, input, previous.textBeginning, previous.textEnd, from, searchStart);
}

std::vector<int> groupNumbers(const Regex& regex) { return regex.program->captures.numbers; }

std::vector<std::u16string> groupNames(const Regex& regex) { return regex.program->captures.names; }

int groupNumberFromName(const Regex& regex, std::u16string_view name) {
  const CaptureTable& captures = regex.program->captures;
  return numberOfName(captures, name);
}

std::u16string groupNameFromNumber(const Regex& regex, int number) {
  const CaptureTable& captures = regex.program->captures;
  int slot = slotOfNumber(captures, number);
  return slot < 0 ? std::u16string() : captures.names[static_cast<std::size_t>(slot)];
}

}  // namespace tolbrisk::regex
