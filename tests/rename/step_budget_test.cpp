// A pair whose replace spends the engine's whole budget on names in a row: when it gets the
// smaller budget, and that its answers within that budget stay the same.
#include <gtest/gtest.h>

#include "compiled_patterns.h"

namespace tolbrisk {
namespace {

CompiledPair compileOne(std::u16string input, std::u16string output) {
  PatternTable table;
  table.inputPatterns = {input};
  table.outputPatterns = {output};
  CompiledPatterns compiled = compilePatterns(table);
  EXPECT_EQ(compiled.pairs.size(), 1u);
  return std::move(compiled.pairs.front());
}

TEST(StepBudget, OnlyTimeoutsInARowMakeItSmallerAndOnlyOnce) {
  CompiledPair pair = compileOne(u"x", u"y");
  EXPECT_FALSE(noteTimeout(pair));
  EXPECT_FALSE(noteTimeout(pair));
  pair.timeoutsInARow = 0;  // a name it finished in between
  EXPECT_FALSE(noteTimeout(pair));
  EXPECT_FALSE(noteTimeout(pair));
  EXPECT_EQ(pair.stepBudget, regex::kStepBudget);
  EXPECT_TRUE(noteTimeout(pair));
  EXPECT_EQ(pair.stepBudget, kSmallerStepBudget);
  EXPECT_EQ(
      smallerBudgetLine(pair),
      u"RegEx 1 ran out of time on 3 files in a row; from here on it is given a hundredth of that time "
      u"on each file");
  EXPECT_FALSE(noteTimeout(pair)) << "said once";
  EXPECT_EQ(pair.stepBudget, kSmallerStepBudget);
}

// The smaller budget ends a hopeless name sooner and changes no answer found within it.
TEST(StepBudget, TheSmallerBudgetGivesTheSameAnswersWithinIt) {
  const CompiledPair pair = compileOne(u"^(?:(a+)+\\1!)$", u"x");
  const struct {
    std::u16string name;
    regex::ReplaceStatus status;
    std::u16string newName;
  } cases[] = {
      {u"aa!", regex::ReplaceStatus::Done, u"x"},
      {u"aaaaaaaaaaaa!", regex::ReplaceStatus::Done, u"x"},
      {u"aaaaaaab", regex::ReplaceStatus::Done, u"aaaaaaab"},
      {std::u16string(30, u'a'), regex::ReplaceStatus::Timeout, u""},
  };
  for (const auto& c : cases) {
    for (const std::uint64_t budget : {regex::kStepBudget, kSmallerStepBudget}) {
      std::u16string newName;
      EXPECT_EQ(regex::replaceAll(pair.input, *pair.output, c.name, newName, SIZE_MAX, budget), c.status);
      if (c.status == regex::ReplaceStatus::Done) {
        EXPECT_EQ(newName, c.newName);
      }
    }
  }
}

}  // namespace
}  // namespace tolbrisk
