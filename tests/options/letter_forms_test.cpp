// The exact forms of the opt-in letters: each takes its own and nothing near it, so that the
// rest of a pattern cut at " -" cannot turn one on.
#include "letter_forms.h"

#include <gtest/gtest.h>

#include <string>

namespace tolbrisk {
namespace {

TEST(LetterForms, BareLettersTakeNoValue) {
  for (auto* match : {matchExtendedOutputForm, matchConfirmForm, matchTallyForm}) {
    EXPECT_TRUE(match(u""));
    for (const std::u16string_view value : {u" ", u"x", u"ummy", u"\"", u"0"}) EXPECT_FALSE(match(value));
  }
}

TEST(LetterForms, OrderTakesItsKeysWithOrWithoutDescInAnyCase) {
  const struct {
    std::u16string_view value;
    std::optional<FileOrderKey> key;
    bool descending;
  } cases[] = {
      {u"", FileOrderKey::Name, false},
      {u"name", FileOrderKey::Name, false},
      {u"NAME", FileOrderKey::Name, false},
      {u"time", FileOrderKey::Time, false},
      {u"Size,DESC", FileOrderKey::Size, true},
      {u"created,desc", FileOrderKey::Created, true},
      {u",desc", FileOrderKey::Name, true},
      {u"ame", std::nullopt, false},
      {u"names", std::nullopt, false},
      {u"time,", std::nullopt, false},
      {u"time,descending", std::nullopt, false},
      {u"time,desc,desc", std::nullopt, false},
      {u"time desc", std::nullopt, false},
      {u" time", std::nullopt, false},
      {u"ew", std::nullopt, false},
  };
  for (const auto& c : cases) {
    const std::optional<FileOrderForm> form = matchOrderForm(c.value);
    ASSERT_EQ(form.has_value(), c.key.has_value()) << std::string(c.value.begin(), c.value.end());
    if (!form) continue;
    EXPECT_EQ(form->key, *c.key);
    EXPECT_EQ(form->descending, c.descending);
  }
}

TEST(LetterForms, FoldersTakeTheLetterAloneOrO) {
  EXPECT_EQ(matchFolderForm(u""), FolderForm::AlsoFolders);
  EXPECT_EQ(matchFolderForm(u"o"), FolderForm::FoldersOnly);
  EXPECT_EQ(matchFolderForm(u"O"), FolderForm::FoldersOnly);
  for (const std::u16string_view value : {u"ummy", u"oo", u"o ", u"ir", u"0"}) {
    EXPECT_EQ(matchFolderForm(value), std::nullopt);
  }
}

TEST(LetterForms, UndoTakesAnyTextButNone) {
  EXPECT_EQ(matchUndoForm(u""), std::nullopt);
  EXPECT_EQ(matchUndoForm(u"C:\\My Logs\\run.txt"), u"C:\\My Logs\\run.txt");
}

std::u16string decimal(int value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

TEST(LetterForms, WorkersTakeAWholeNumberUpToTheBound) {
  EXPECT_EQ(matchWorkersForm(u""), 0);
  EXPECT_EQ(matchWorkersForm(u"1"), 1);
  EXPECT_EQ(matchWorkersForm(u"008"), 8);
  EXPECT_EQ(matchWorkersForm(decimal(kMaxWorkers)), kMaxWorkers);
  const std::u16string refused[] = {decimal(kMaxWorkers + 1), u"0", u"-1", u"+4", u"4x", u" 4",
                                    u"99999999999999999999",  u"ob"};
  for (const std::u16string& value : refused) EXPECT_EQ(matchWorkersForm(value), std::nullopt);
}

TEST(LetterForms, LettersLowerAsDotNetLowersThem) {
  EXPECT_EQ(optionLetter(u'X'), u'x');
  EXPECT_EQ(optionLetter(u'\u0130'), u'i');
  EXPECT_EQ(optionLetter(u'\u212A'), u'k');
  EXPECT_EQ(optionLetter(u'\u00C9'), u'\u00C9');  // no letter of an option
  EXPECT_TRUE(isWord(u"DE\u212A", u"dek"));
}

}  // namespace
}  // namespace tolbrisk
