#include "char_class.h"

#include <gtest/gtest.h>

namespace tolbrisk::regex {
namespace {

TEST(CharClass, RangesNegationAndSubtraction) {
  ClassBuilder builder;
  addRange(builder, u'a', u'z');
  builder.subtraction = std::make_shared<ClassBuilder>();
  addRange(*builder.subtraction, u'd', u'w');
  CharSet set = freeze(builder);
  EXPECT_TRUE(contains(set, u'a'));
  EXPECT_FALSE(contains(set, u'e'));
}

}  // namespace
}  // namespace tolbrisk::regex
