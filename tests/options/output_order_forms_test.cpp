// The forms -x and -n take, and what each sets: every other value leaves the letter unread.
#include <gtest/gtest.h>

#include "output_order_forms.h"
#include "recording_console.h"
#include "tolbrisk/options/options.h"

namespace tolbrisk {
namespace {

TEST(FileOrderForm, ReadsEachOrderWithOrWithoutDescInAnyLetterCase) {
  const struct {
    std::u16string value;
    std::optional<FileOrderKey> key;
    bool descending;
  } cases[] = {
      {u"", FileOrderKey::Name, false},
      {u"name", FileOrderKey::Name, false},
      {u",desc", FileOrderKey::Name, true},
      {u"NAME,DESC", FileOrderKey::Name, true},
      {u"time", FileOrderKey::Modified, false},
      {u"Time,Desc", FileOrderKey::Modified, true},
      {u"size", FileOrderKey::Size, false},
      {u"created,desc", FileOrderKey::Created, true},
      {u"times", std::nullopt, false},
      {u"time,", std::nullopt, false},
      {u"time,asc", std::nullopt, false},
      {u",desc,desc", std::nullopt, false},
      {u" time", std::nullopt, false},
      {u"time desc", std::nullopt, false},
      {u"x", std::nullopt, false},
      {u"\u0130ME", std::nullopt, false},
  };
  for (const auto& c : cases) {
    const std::optional<FileOrder> order = readFileOrderForm(c.value);
    ASSERT_EQ(order.has_value(), c.key.has_value()) << std::string(c.value.begin(), c.value.end());
    if (!order) continue;
    EXPECT_EQ(order->key, *c.key);
    EXPECT_EQ(order->descending, c.descending);
  }
}

TEST(ParseOptions, TakesTheLastOrderGivenAndXOnlyAlone) {
  testing::resetConsole();
  RunSettings settings = parseOptions({u"-ntime,desc", u"-nsize", u"-nbogus", u"-xx"});
  EXPECT_EQ(settings.fileOrder.key, FileOrderKey::Size);
  EXPECT_FALSE(settings.fileOrder.descending);
  EXPECT_FALSE(settings.extendedOutput);

  testing::resetConsole();
  settings = parseOptions({u"-\"X\""});
  EXPECT_TRUE(settings.extendedOutput);
  EXPECT_EQ(settings.fileOrder.key, FileOrderKey::Listing);
  EXPECT_EQ(testing::recordedOutput(), u"Extended output patterns\n");
}

}  // namespace
}  // namespace tolbrisk
