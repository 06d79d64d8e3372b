#include "tolbrisk/settings/pattern_table.h"

#include <gtest/gtest.h>

namespace tolbrisk {
namespace {

TEST(PatternTable, StartsWithOneEmptyPair) {
  PatternTable table;
  ASSERT_EQ(table.inputPatterns.size(), 1u);
  ASSERT_EQ(table.outputPatterns.size(), 1u);
  EXPECT_EQ(table.inputPatterns[0], std::u16string());
  EXPECT_EQ(table.outputPatterns[0], std::u16string());
}

TEST(PatternTable, GrowsOnlyTheChosenListWithAbsentEntriesBetween) {
  PatternTable table;
  setPattern(table, 3, PatternKind::Input, u"x");
  ASSERT_EQ(table.inputPatterns.size(), 4u);
  EXPECT_EQ(table.inputPatterns[0], std::u16string());
  EXPECT_FALSE(table.inputPatterns[1].has_value());
  EXPECT_FALSE(table.inputPatterns[2].has_value());
  EXPECT_EQ(table.inputPatterns[3], u"x");
  EXPECT_EQ(table.outputPatterns.size(), 1u);
}

TEST(PatternTable, LaterTextReplacesEarlierWithoutGrowing) {
  PatternTable table;
  setPattern(table, 0, PatternKind::Output, u"a");
  setPattern(table, 0, PatternKind::Output, u"");
  ASSERT_EQ(table.outputPatterns.size(), 1u);
  EXPECT_EQ(table.outputPatterns[0], std::u16string());
}

}  // namespace
}  // namespace tolbrisk
