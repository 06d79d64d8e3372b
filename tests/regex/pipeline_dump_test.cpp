// Each middle stage of compiling pinned by its dump, pattern by pattern: the reductions, the
// atomicity pass, the find shortcuts and the program with its memo points.
#include <gtest/gtest.h>

#include <string>

#include "find_analysis.h"
#include "loop_atomicity.h"
#include "pattern_parser.h"
#include "program.h"
#include "regex_dump.h"
#include "tolbrisk/regex/dotnet_regex.h"
#include "tree_reduce.h"

namespace rx = tolbrisk::regex;

namespace {

struct StageCase {
  const char16_t* pattern;
  const char* dump;
};

std::string narrow(std::u16string_view text) {
  return std::string(text.begin(), text.end());
}

// The tree of the pattern after the reductions, and after the atomicity pass if asked.
rx::Tree& treeOf(const char16_t* pattern, bool atomicity) {
  thread_local rx::Tree tree;
  rx::parsePattern(tree, pattern, 0);
  rx::reduceTree(tree);
  if (atomicity) rx::makeLoopsAtomic(tree);
  return tree;
}

TEST(PipelineDump, TreeReduce) {
  const StageCase cases[] = {
      // Groups go, a run of literals becomes one Multi.
      {u"(?:ab)c(d)", "Capture 0\n  Concatenate\n    Multi \"abc\"\n    Capture 1\n      One d\n"},
      // A loop of a unit loop, and adjacent loops of one unit, become one unit loop.
      {u"(?:a+)+", "Capture 0\n  Oneloop a 1..inf\n"},
      {u"[a-z]+[a-z]", "Capture 0\n  Setloop [a-z] 2..inf\n"},
      {u"x*?x", "Capture 0\n  Onelazy x 1..inf\n"},
      // Not merged: (?:x{2}){0,3} never matches one x, which x{0,6} would.
      {u"(?:x{2}){0,3}", "Capture 0\n  Loop 0..3\n    Oneloop x 2..2\n"},
  };
  for (const StageCase& c : cases)
    EXPECT_EQ(rx::dumpTree(treeOf(c.pattern, false)), c.dump) << narrow(c.pattern);
}

TEST(PipelineDump, LoopAtomicity) {
  const StageCase cases[] = {
      // Nothing after it, or a follower whose first unit it cannot take: it never gives back.
      {u"[a-z]+", "Capture 0\n  Setloopatomic [a-z] 1..inf\n"},
      {u"[0-9]+\\.", "Capture 0\n  Concatenate\n    Setloopatomic [0-9] 1..inf\n    One .\n"},
      {u"a+$", "Capture 0\n  Concatenate\n    Oneloopatomic a 1..inf\n    EndZ\n"},
      // a+ may have to give an a back to the final a once b? matched nothing.
      {u"a+b?a", "Capture 0\n  Concatenate\n    Oneloop a 1..inf\n    Oneloopatomic b 0..1\n    One a\n"},
      // At the end of a loop body what follows is unknown: the next iteration or the rest.
      {u"(?:xa+)*a",
       "Capture 0\n  Concatenate\n    Loop 0..inf\n      Concatenate\n        One x\n        Oneloop a "
       "1..inf\n"
       "    One a\n"},
  };
  for (const StageCase& c : cases)
    EXPECT_EQ(rx::dumpTree(treeOf(c.pattern, true)), c.dump) << narrow(c.pattern);
}

TEST(PipelineDump, FindAnalysis) {
  const StageCase cases[] = {
      {u"[ab]c|d", "first [a-bd]"},
      {u"(a+)+$", "first [a]"},
      {u"^(x)", "anchor Beginning first [x]"},
      {u"a*b", "first [a-b] loop [a] follow [b]"},  // at a b, or back over the a's before it
      {u"^x|^y", "first [x-y]"},
  };
  for (const StageCase& c : cases) {
    rx::Tree& tree = treeOf(c.pattern, true);
    EXPECT_EQ(rx::dumpShortcuts(rx::analyzeFind(tree), tree.sets), c.dump) << narrow(c.pattern);
  }
}

TEST(PipelineDump, ProgramWriter) {
  const StageCase cases[] = {
      // An alternation inside a loop; the loop body starts with its memo point.
      {u"(?:a|b)+c",
       "0 Lazybranch 21\n2 Setmark\n3 Setmark\n4 Memo 0\n6 Lazybranch 12\n8 One a\n10 Goto 14\n12 One b\n"
       "14 Branchmark 4\n16 One c\n18 Capturemark 0 -1\n21 Stop\n"},
      // Nested loops: a memo point at the body start and one after the inner unit loop.
      {u"(a+)+$",
       "0 Lazybranch 24\n2 Setmark\n3 Setmark\n4 Memo 0\n6 Setmark\n7 Onerep a 1\n10 Oneloop a inf\n"
       "13 Memo 1\n15 Capturemark 1 -1\n18 Branchmark 4\n20 EndZ\n21 Capturemark 0 -1\n24 Stop\n"},
      // A counted loop: its count is part of the memo key; a row of units is one opcode.
      {u"(?:a[0-9]){2,}",
       "0 Lazybranch 17\n2 Setmark\n3 Setcount -1\n5 Memo 0\n7 Setrun a[0-9]\n11 Branchcount 5 inf\n"
       "14 Capturemark 0 -1\n17 Stop\n"},
      // An optional loop enters through its end; nothing inside the atomic group is memoized.
      {u"(?>a|ab)*c",
       "0 Lazybranch 26\n2 Setmark\n3 Nullmark\n4 Goto 19\n6 Memo 0\n8 Setjump\n9 Lazybranch 15\n11 One a\n"
       "13 Goto 18\n15 Multi \"ab\"\n18 Forejump\n19 Branchmark 6\n21 One c\n23 Capturemark 0 -1\n26 "
       "Stop\n"},
      // A backreference reads the captures: no memo point anywhere.
      {u"(a*)+\\1",
       "0 Lazybranch 18\n2 Setmark\n3 Setmark\n4 Setmark\n5 Oneloop a inf\n8 Capturemark 1 -1\n"
       "11 Branchmark 4\n13 Ref 1\n15 Capturemark 0 -1\n18 Stop\n"},
      // A lookbehind runs right to left between the depths Setjump saves; one of a single unit
      // is tested in place.
      {u"(?<=ab)c",
       "0 Lazybranch 15\n2 Setmark\n3 Setjump\n4 Setmark\n5 Multi rtl \"ab\"\n8 Getmark\n9 Forejump\n10 "
       "One c\n"
       "12 Capturemark 0 -1\n15 Stop\n"},
      {u"(?!a)b",
       "0 Lazybranch 12\n2 Setmark\n3 Lookunit One a negated\n7 One b\n9 Capturemark 0 -1\n12 Stop\n"},
  };
  for (const StageCase& c : cases) {
    rx::Tree& tree = treeOf(c.pattern, true);
    EXPECT_EQ(rx::dumpProgram(rx::writeProgram(tree)), c.dump) << narrow(c.pattern);
  }
}

// Where a run begins: past the opening branch, and past the units after group 0's mark when
// the start scan has matched them already at every place it offers.
TEST(PipelineDump, StartPlan) {
  struct PlanCase {
    const char16_t* pattern;
    unsigned options;
    const char* plan;
  };
  const PlanCase cases[] = {
      // Under IgnoreCase a literal is a row of sets, here the scan's own.
      {u"IMG_([0-9]+)", rx::IgnoreCase, "entry 2, 4 units matched, then 9"},
      {u"IMG_([0-9]+)", rx::None, "entry 2, 4 units matched, then 6"},
      {u"ab?", rx::None, "entry 2, 1 units matched, then 5"},
      // A capture, an alternation or a lookbehind comes first: the scan's units are not the
      // opcode's.
      {u"(IMG)_", rx::None, "entry 2"},
      {u"a|b", rx::None, "entry 2"},
      {u"(?<=x)ab", rx::None, "entry 2"},
      // Places found through a loop's follower may begin with the loop's units.
      {u"\\s*\\(x", rx::None, "entry 2"},
  };
  for (const PlanCase& c : cases) {
    rx::CompileResult compiled = rx::compile(c.pattern, c.options);
    ASSERT_TRUE(compiled.ok) << narrow(c.pattern);
    const rx::StartPlan& plan = compiled.regex.program->start;
    std::string shown = "entry " + std::to_string(plan.entry);
    if (plan.prefixUnits > 0)
      shown += ", " + std::to_string(plan.prefixUnits) + " units matched, then " +
               std::to_string(plan.afterPrefix);
    EXPECT_EQ(shown, c.plan) << narrow(c.pattern);
  }
}

}  // namespace
