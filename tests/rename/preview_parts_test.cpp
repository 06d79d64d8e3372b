// The pure parts of the pass: which new names are plain file names, and the names a folder
// holds as the preview plays the moves.
#include <gtest/gtest.h>

#include "folder_names.h"
#include "new_name_check.h"

namespace tolbrisk {
namespace {

TEST(NewNameProblem, RefusesWhatIsNoPlainFileName) {
  const struct {
    std::u16string name;
    const char16_t* problem;
  } cases[] = {
      {u"Photo1.jpg", nullptr},
      {u"..x", nullptr},
      {u"", u"is empty"},
      {u".", u"names a folder, not a file"},
      {u"..", u"names a folder, not a file"},
      {u"sub/x.jpg", u"holds a path separator"},
      {std::u16string(u"a\0b", 3), u"holds a NUL character"},
  };
  for (const auto& c : cases) {
    const char16_t* problem = newNameProblem(c.name);
    EXPECT_EQ(problem == nullptr ? std::u16string(u"(none)") : std::u16string(problem),
              c.problem == nullptr ? std::u16string(u"(none)") : std::u16string(c.problem));
  }
}

TEST(FitNewName, MeasuresAWholeNameAndMarksACutOneWithoutHalfACharacter) {
  const struct {
    std::u16string name;
    bool cut;
    std::u16string shown;
    bool fits;
  } cases[] = {
      {std::u16string(255, u'x'), false, std::u16string(255, u'x'), true},
      {std::u16string(256, u'x'), false, std::u16string(256, u'x'), false},
      {u"abc", true, u"abc...", false},
      {u"ab\xD83D", true, u"ab...", false},
      {u"ab\xD83D\xDCF7", true, u"ab\xD83D\xDCF7...", false},
  };
  for (const auto& c : cases) {
    std::u16string name = c.name;
    EXPECT_EQ(fitNewName(name, c.cut), c.fits) << c.name.size();
    EXPECT_EQ(name, c.shown) << c.name.size();
  }
}

Listing listingOf(std::initializer_list<std::u16string_view> names) {
  Listing listing;
  listing.folders.push_back({u"/f", 0, static_cast<uint32_t>(names.size())});
  for (std::u16string_view name : names) {
    listing.entries.push_back({0, static_cast<uint32_t>(listing.names.size()),
                               static_cast<uint16_t>(name.size()), EntryKind::File});
    listing.names += name;
  }
  return listing;
}

TEST(FolderNames, FreesVacatedNamesAndTakesGivenOnes) {
  const Listing listing = listingOf({u"a", u"b", u"x"});
  FolderNames names;
  loadFolderNames(names, listing, listing.folders[0], false);
  EXPECT_FALSE(takeName(names, 0, u"b")) << "held by b";
  EXPECT_TRUE(takeName(names, 1, u"c"));
  EXPECT_TRUE(takeName(names, 0, u"b")) << "vacated by b";
  EXPECT_FALSE(takeName(names, 2, u"c")) << "given to b";
  EXPECT_TRUE(takeName(names, 2, u"B")) << "another name where case counts";
}

TEST(FolderNames, IgnoresLetterCaseWhereTheFolderDoes) {
  const Listing listing = listingOf({u"IMG.JPG", u"x", u"y"});
  FolderNames names;
  loadFolderNames(names, listing, listing.folders[0], true);
  EXPECT_FALSE(takeName(names, 1, u"img.jpg"));
  EXPECT_TRUE(takeName(names, 0, u"photo.JPG"));
  EXPECT_TRUE(takeName(names, 1, u"Img.Jpg"));
  EXPECT_FALSE(takeName(names, 2, u"PHOTO.jpg"));
  EXPECT_TRUE(takeName(names, 2, u"X"));
}

TEST(FolderNames, GrowsBeyondWhatTheListingReservedAndLosesNoName) {
  const Listing listing = listingOf({u"a"});
  FolderNames names;
  loadFolderNames(names, listing, listing.folders[0], false);
  const auto nameOf = [](int n) {
    const std::string digits = std::to_string(n);
    std::u16string name(digits.begin(), digits.end());
    name.push_back(u'.');
    return name;
  };
  for (int n = 0; n < 1000; ++n) EXPECT_TRUE(takeName(names, 0, nameOf(n)));
  for (int n = 0; n < 1000; ++n) EXPECT_FALSE(takeName(names, 0, nameOf(n)));
}

}  // namespace
}  // namespace tolbrisk
