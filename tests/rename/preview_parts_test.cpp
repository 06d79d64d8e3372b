// The pure parts of the pass: which new names are plain file names, and the names a folder
// holds as the preview plays the moves.
#include <gtest/gtest.h>

#include <set>

#include "folder_names.h"
#include "names_may_alias.h"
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
      {u"2024/IMG_0042.JPG", u"holds a path separator"},
      {u"IMG_0042.JPG/", u"holds a path separator"},
      {std::u16string(u"IMG_0042.JPG\0", 13), u"holds a NUL character"},
      {u"\u00e9t\u00e9 \u2014 IMG_0042.JPG", nullptr},
  };
  for (const auto& c : cases) {
    const char16_t* problem = newNameProblem(c.name);
    EXPECT_EQ(problem == nullptr ? std::u16string(u"(none)") : std::u16string(problem),
              c.problem == nullptr ? std::u16string(u"(none)") : std::u16string(c.problem));
  }
}

// Eight units a step with the last step overlapping: what a name may not hold is found at every
// place of names of every length around those steps.
TEST(NewNameProblem, FindsASeparatorOrANulWhereverItIs) {
  for (size_t length = 2; length <= 20; ++length) {
    for (size_t at = 0; at < length; ++at) {
      std::u16string name(length, u'a');
      name[at] = u'/';
      EXPECT_EQ(std::u16string(newNameProblem(name)), u"holds a path separator") << length << " " << at;
      name[at] = u'\0';
      EXPECT_EQ(std::u16string(newNameProblem(name)), u"holds a NUL character") << length << " " << at;
    }
  }
}

TEST(NamesMayAlias, IsFalseOnlyForNamesNoVolumeTakesForOneFile) {
  const struct {
    std::u16string_view name, otherName;
    bool mayAlias;
  } cases[] = {
      {u"IMG_0042.JPG", u"Photo0042.jpg", false},
      {u"IMG_0042.JPG", u"IMG_0043.JPG", false},
      {u"IMG.JPG", u"IMG.JPGX", false},
      {u"IMG.JPG", u"img.jpg", true},
      {u"IMG.JPG", u"IMG.JPG. .", true},
      {u"Long name.txt", u"LONGNA~1.TXT", true},
      {u"cafe\u0301", u"caf\u00e9", true},
      {u"IMG.JPG", u"\u0130MG.JPG", true},
      // Past the first eight units, and in the last step, which overlaps the one before.
      {u"IMG_0042_long.JPG", u"IMG_0042_lon\u00e9.JPG", true},
      {u"IMG_0042_long.JPG", u"IMG_0042_long.JP\u007F", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(namesMayAlias(c.name, c.otherName), c.mayAlias)
        << std::string(c.otherName.begin(), c.otherName.end());
    EXPECT_EQ(namesMayAlias(c.otherName, c.name), c.mayAlias);
  }
}

std::u16string decimal(size_t n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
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

Listing listingOf(const std::vector<std::u16string>& names) {
  Listing listing;
  ListedFolder& folder = listing.folders.emplace_back();
  folder.path = u"/f";
  folder.entryCount = static_cast<uint32_t>(names.size());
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

// A folder of one name given a thousand: the table is rebuilt again and again from the names it
// holds, and in its few groups names run on past the last one into the first.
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

TEST(FolderNames, KeepsGivenNamesOfEverySizeAcrossBlocks) {
  const Listing listing = listingOf({u"a"});
  FolderNames names;
  loadFolderNames(names, listing, listing.folders[0], false);
  // Long names fill blocks; one is bigger than a block, one is wide.
  std::vector<std::u16string> given;
  for (int n = 0; n < 300; ++n) given.push_back(std::u16string(5000, u'x') + decimal(n));
  given.push_back(std::u16string(1500000, u'y'));
  given.push_back(std::u16string(3000, u'\u4e2d'));
  given.push_back(u"z");
  for (const std::u16string& name : given) EXPECT_TRUE(takeName(names, 0, name));
  for (const std::u16string& name : given) EXPECT_FALSE(takeName(names, 0, name)) << name.size();
  EXPECT_TRUE(takeName(names, 0, std::u16string(1500000, u'y') + u"y"));
}

// A given name is kept one byte a unit where every unit fits; a unit beyond a byte anywhere, in
// the last steps of eight too, keeps the whole name two bytes a unit, and the name whose units
// have only its low bytes stays another name.
TEST(FolderNames, KeepsAUnitBeyondAByteWhereverItIsInAGivenName) {
  const Listing listing = listingOf({u"a"});
  FolderNames names;
  loadFolderNames(names, listing, listing.folders[0], false);
  for (size_t length = 1; length <= 19; ++length) {
    const std::u16string plain = std::u16string(length, u'A');
    ASSERT_TRUE(takeName(names, 0, plain)) << length;
    for (size_t at = 0; at < length; ++at) {
      std::u16string wide = std::u16string(length, u'B');
      wide[at] = u'\u0142';  // its low byte is 'B'
      const std::u16string lowBytes = std::u16string(length, u'B');
      ASSERT_TRUE(takeName(names, 0, wide)) << length << " " << at;
      EXPECT_FALSE(takeName(names, 0, wide)) << length << " " << at;
      EXPECT_TRUE(takeName(names, 0, wide + u"x")) << length << " " << at;
      if (at + 1 == length) {
        EXPECT_TRUE(takeName(names, 0, lowBytes)) << length;
      }
    }
    EXPECT_FALSE(takeName(names, 0, plain)) << length;
  }
}

// Every file of a folder moved to a free name, up to a full 2^20-name folder: the table was made
// for the vacated names and the given ones side by side, so it never grows, and every name still
// held stays found.
TEST(FolderNames, MovesEveryFileWithoutGrowingAndKeepsTheHeldOnes) {
  for (const size_t count : {size_t{1000}, size_t{1} << 20}) {
    std::vector<std::u16string> listed;
    for (size_t n = 0; n < count; ++n) listed.push_back(std::u16string(u"n").append(decimal(n)));
    const Listing listing = listingOf(listed);
    FolderNames names;
    loadFolderNames(names, listing, listing.folders[0], false);
    const size_t slots = names.groups.size();
    // The big folder's names are looked at a few hundred apart.
    const size_t stride = count > 1000 ? 997 : 1;
    for (size_t n = 0; n < count; ++n) {
      const std::u16string target = std::u16string(u"m").append(decimal(n));
      ASSERT_TRUE(takeName(names, n, target, expectMove(names, target))) << n;
      if (n % stride == 0 && n + 1 < count) {
        ASSERT_FALSE(takeName(names, 0, listed[n + 1])) << "still held, " << n;
      }
    }
    EXPECT_EQ(names.groups.size(), slots) << count;
    for (size_t n = 0; n < count; n += stride) {
      EXPECT_FALSE(takeName(names, 0, std::u16string(u"m").append(decimal(n)))) << n;
      EXPECT_TRUE(takeName(names, 0, listed[n])) << n;
    }
  }
}

// Names moved in a scrambled order onto names listed, vacated and given, checked against a plain
// set of names: a folder of a few slots, which grows with the names given; a big one whose every
// file moves once, onto names held, vacated and given; and more names given than the table was
// made for, once most of the listed ones are vacated, so that it is rebuilt without them and
// then grows.
TEST(FolderNames, AgreesWithASetOfNamesOverManyMoves) {
  const struct {
    int listedCount, moves, givenNames;
  } cases[] = {{5, 400, 500}, {3000, 3000, 500}, {1000, 6000, 4000}};
  for (const auto& c : cases) {
    std::vector<std::u16string> listed;
    for (int n = 0; n < c.listedCount; ++n)
      listed.push_back(std::u16string(u"n").append(1, char16_t(u'a' + n % 26)).append(decimal(n)));
    const Listing listing = listingOf(listed);
    FolderNames names;
    loadFolderNames(names, listing, listing.folders[0], false);
    std::set<std::u16string> held(listed.begin(), listed.end());
    std::vector<bool> vacated(listed.size());
    std::uint32_t state = 12345;
    for (int step = 0; step < c.moves; ++step) {
      const size_t entry = (step * 1237u) % listed.size();
      state = state * 1103515245u + 12345u;
      // Another listed name, or one of fewer names that many moves share; some with a unit
      // beyond one byte.
      const std::u16string number = decimal((state >> 8) % c.givenNames);
      const std::u16string target = state % 3 == 0   ? listed[(state >> 8) % listed.size()]
                                    : state % 3 == 1 ? std::u16string(u"g").append(number)
                                                     : std::u16string(u"\u00e9\u4e2d").append(number);
      const bool free = held.count(target) == 0;
      ASSERT_EQ(takeName(names, entry, target), free) << c.listedCount << ", step " << step;
      if (free) {
        // An entry's listed name is vacated once; a name given to it stays.
        if (!vacated[entry]) held.erase(listed[entry]);
        vacated[entry] = true;
        held.insert(target);
      }
    }
  }
}

}  // namespace
}  // namespace tolbrisk
