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
  const Listing listing = listingOf({u"a", u"b"});
  FolderNames names;
  loadFolderNames(names, listing, listing.folders[0], false);
  EXPECT_TRUE(holdsName(names, u"b"));
  EXPECT_FALSE(holdsName(names, u"B"));
  recordMove(names, u"b", u"c");
  EXPECT_FALSE(holdsName(names, u"b"));
  EXPECT_TRUE(holdsName(names, u"c"));
}

TEST(FolderNames, IgnoresLetterCaseWhereTheFolderDoes) {
  const Listing listing = listingOf({u"IMG.JPG", u"x"});
  FolderNames names;
  loadFolderNames(names, listing, listing.folders[0], true);
  EXPECT_TRUE(holdsName(names, u"img.jpg"));
  recordMove(names, u"IMG.JPG", u"photo.JPG");
  EXPECT_FALSE(holdsName(names, u"Img.Jpg"));
  EXPECT_TRUE(holdsName(names, u"PHOTO.jpg"));
  EXPECT_TRUE(holdsName(names, u"X"));
}

}  // namespace
}  // namespace tolbrisk
