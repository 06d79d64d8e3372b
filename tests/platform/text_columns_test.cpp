// The columns a terminal gives a text, which put a caret under the right character.
#include "common/text_columns.h"

#include <gtest/gtest.h>

namespace tolbrisk {
namespace {

TEST(TextColumns, WideCountTwoCombiningNoneTheRestOne) {
  const struct {
    std::u16string text;
    std::size_t columns;
  } cases[] = {
      {u"", 0},
      {u"IMG_(\\d+", 8},
      {u"写真_(", 6},              // CJK ideographs: wide
      {u"ｆｕｌｌ", 8},            // full-width forms
      {u"e\u0301te\u0301", 3},     // decomposed accents sit on their letter
      {u"\U0001F4F7x", 3},         // an emoji outside the BMP, as a surrogate pair: wide
      {u"\U0001D11E", 1},          // outside the BMP and narrow (a musical symbol)
      {u"a\u200Bb\u00AD", 3},      // a zero width space takes none, a soft hyphen one
      {u"\u1100\u1161\u11A8", 2},  // a Hangul syllable of jamo: one wide cell
      {u"\xD800x", 2},             // a lone surrogate is one sign
      {u"Ωmega \u0928\u093F", 8},  // a Devanagari vowel sign that spaces: one
  };
  for (const auto& c : cases) EXPECT_EQ(textColumns(c.text), c.columns) << c.columns;
}

}  // namespace
}  // namespace tolbrisk
