// The installer's PATH arithmetic: its folder added once, and taken away again leaving every
// other character of the user's PATH as it was.
#include "user_path.h"

#include <gtest/gtest.h>

namespace tolbrisk::setup {
namespace {

const std::u16string kFolder = u"C:\\Users\\Ann\\AppData\\Local\\Programs\\Tolbrisk";

TEST(UserPath, AddingAndTakingAwayGivesBackThePathByteForByte) {
  const std::u16string paths[] = {
      u"",
      u"C:\\Tools",
      u"C:\\Tools;",
      u";;C:\\Tools;;",
      u"%USERPROFILE%\\bin;C:\\Tools",
      std::u16string(3000, u'x') + u";C:\\Tools",  // longer than the installer's own strings
  };
  for (const std::u16string& path : paths) {
    const std::u16string added = additionFor(path, kFolder);
    const std::u16string installed = path + added;
    EXPECT_TRUE(installed.ends_with(u";" + kFolder) || installed == kFolder);
    EXPECT_EQ(withoutAddition(installed, added), path) << installed.size();
  }
}

TEST(UserPath, ElementsTheUserAddedSinceStayAndTheFolderGoesWithOneSemicolon) {
  struct Case {
    std::u16string added, path, rest;
  };
  const Case cases[] = {
      {u";" + kFolder, u"C:\\Tools;" + kFolder + u";D:\\Later", u"C:\\Tools;D:\\Later"},
      {u";" + kFolder, kFolder + u";D:\\Later", u"D:\\Later"},  // what stood before it is gone
      {kFolder, kFolder + u";D:\\Later", u"D:\\Later"},
      {kFolder, u"C:\\Tools;" + kFolder, u"C:\\Tools;"},
      // The last one is the one added; one the user typed earlier stays.
      {u";" + kFolder, kFolder + u";C:\\Tools;" + kFolder, kFolder + u";C:\\Tools"},
  };
  for (const Case& c : cases) EXPECT_EQ(withoutAddition(c.path, c.added), c.rest) << c.path.size();
}

TEST(UserPath, AFolderNoLongerThereOrOnlyLikeItIsLeftAlone) {
  EXPECT_EQ(withoutAddition(u"C:\\Tools", u";" + kFolder), std::nullopt);
  EXPECT_EQ(withoutAddition(u"C:\\Tools;" + kFolder + u"\\sub", u";" + kFolder), std::nullopt);
  EXPECT_EQ(
      withoutAddition(u"C:\\Tools;C:\\USERS\\ANN\\AppData\\Local\\Programs\\Tolbrisk", u";" + kFolder),
      std::nullopt);
}

TEST(UserPath, TheFolderIsHeldInAnyLetterCaseWithOrWithoutATrailingBackslash) {
  EXPECT_TRUE(pathHolds(u"C:\\Tools;c:\\users\\ann\\appdata\\local\\programs\\tolbrisk\\", kFolder));
  EXPECT_TRUE(pathHolds(kFolder, kFolder + u"\\"));
  EXPECT_FALSE(pathHolds(u"C:\\Tools;" + kFolder + u"2", kFolder));
  EXPECT_FALSE(pathHolds(u"", kFolder));
}

}  // namespace
}  // namespace tolbrisk::setup
