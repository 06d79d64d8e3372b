// Moves on real volumes that refuse RENAME_NOREPLACE, mounted with FUSE: exFAT (letter case
// ignored, no hard links either: the claim-first move, the probe, case-only renames and how
// names compare) and bindfs (the link + unlink move); and the temporary names of case-only
// renames on any folder.
#include <gtest/gtest.h>

#include "case_only_move.h"
#include "fuse_volume.h"
#include "held_folder.h"
#include "letter_case_probe.h"
#include "tolbrisk/platform/filesystem.h"
#include "tolbrisk/platform/text_encoding.h"

namespace tolbrisk {
namespace {

namespace fs = std::filesystem;
using testing::pathText;
using testing::readFile;
using testing::writeFile;
using Names = std::vector<std::string>;

Names namesIn(const fs::path& folder) {
  Names names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class OnExfat : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!volume.skipReason.empty()) GTEST_SKIP() << "no exFAT volume: " << volume.skipReason;
  }
  testing::ExfatVolume volume;
};

bool probeOf(const fs::path& folder, bool mayWrite) {
  const Listing listing = listFolderTree(pathText(folder), false);
  const testing::HeldFolder held(pathText(folder));
  return probeIgnoresLetterCase(held.folder, listing, listing.folders.at(0), mayWrite);
}

TEST_F(OnExfat, LetterCaseIsLearnedFromAListedNameAndProbedOnlyWhereNoneHasAnAsciiLetter) {
  // Names whose other spellings the volume keeps apart: a probe built on them was misled.
  writeFile(volume.path / "ſ");
  writeFile(volume.path / "ı");
  const testing::HeldFolder onExfat(pathText(volume.path));
  EXPECT_EQ(volumeIgnoresLetterCase(onExfat.folder), std::nullopt) << "the volume does not say";
  EXPECT_EQ(listFolderTree(pathText(volume.path), false).folders.at(0).ignoresLetterCase, std::nullopt);
  EXPECT_TRUE(probeOf(volume.path, true)) << "no name tells: a real run probes";
  EXPECT_FALSE(probeOf(volume.path, false)) << "a preview never probes";
  EXPECT_EQ(namesIn(volume.path), (Names{"ı", "ſ"}));

  fs::create_directory(volume.path / "photos");
  writeFile(volume.path / "photos" / "IMG_0001.JPG");
  EXPECT_TRUE(probeOf(volume.path / "photos", false)) << "img_0001.jpg finds the same file";
  EXPECT_EQ(namesIn(volume.path / "photos"), (Names{"IMG_0001.JPG"}));

  testing::BindfsVolume bindfs;  // a volume whose kind says nothing either, that respects case
  if (!bindfs.skipReason.empty()) GTEST_SKIP() << "no bindfs mount: " << bindfs.skipReason;
  writeFile(bindfs.path / "a");
  writeFile(bindfs.path / "A");
  EXPECT_FALSE(probeOf(bindfs.path, false)) << "A is a file of its own";
  fs::remove(bindfs.path / "A");
  EXPECT_FALSE(probeOf(bindfs.path, false)) << "A is not there";
  EXPECT_EQ(namesIn(bindfs.path), (Names{"a"}));
}

TEST_F(OnExfat, NamesCompareAsTheVolumeComparesThem) {
  // Letters where Unicode's case mapping and the volume's up-case table part ways, beside plain
  // ones: each pair is one name on the volume exactly when upcaseName makes them equal.
  const std::u16string letters = u"sSſiIıİǅǄǆǈǉµΜμაᲐkKKßẞÿŸⱥȺ";
  for (size_t i = 0; i < letters.size(); ++i) {
    // A folder of its own for each, as the kernel keeps what it looked up in a folder a while.
    const fs::path folder = volume.path / std::to_string(i);
    fs::create_directory(folder);
    const std::u16string stored(1, letters[i]);
    writeFile(folder / encodeUtf8Lossless(stored));
    for (const char16_t letter : letters) {
      const std::u16string looked(1, letter);
      EXPECT_EQ(fs::exists(folder / encodeUtf8Lossless(looked)), upcaseName(stored) == upcaseName(looked))
          << encodeUtf8Lossless(stored) << " looked up as " << encodeUtf8Lossless(looked);
    }
  }
}

TEST_F(OnExfat, ClaimsTheNewNameFirstAndRemovesTheClaimWhenTheMoveFails) {
  writeFile(volume.path / "a", "a");
  writeFile(volume.path / "b", "b");
  const testing::HeldFolder held(pathText(volume.path));
  EXPECT_EQ(moveEntry(held.folder, u"a", u"c").status, MoveStatus::Moved);
  EXPECT_EQ(moveEntry(held.folder, u"c", u"B").status, MoveStatus::TargetExists);
  const MoveResult failed = moveEntry(held.folder, u"absent", u"d");
  EXPECT_EQ(failed.status, MoveStatus::Failed);
  EXPECT_EQ(failed.reason, u"No such file or directory");
  endFolderMoves(held.folder);
  EXPECT_EQ(namesIn(volume.path), (Names{"b", "c"}));
  EXPECT_EQ(readFile(volume.path / "b"), "b");
  EXPECT_EQ(readFile(volume.path / "c"), "a");
}

TEST_F(OnExfat, CaseOnlyRenameGoesThroughATemporaryName) {
  writeFile(volume.path / "IMG.JPG", "photo");
  const testing::HeldFolder held(pathText(volume.path));
  EXPECT_EQ(moveEntry(held.folder, u"IMG.JPG", u"img.JPG").status, MoveStatus::TargetExists)
      << "a direct move meets the file itself";
  const TwoStepMove move = moveThroughTemporaryName(held.folder, u"IMG.JPG", u"img.JPG");
  EXPECT_EQ(move.result.status, MoveStatus::Moved);
  EXPECT_TRUE(move.strandedName.empty());
  endFolderMoves(held.folder);
  EXPECT_EQ(namesIn(volume.path), (Names{"img.JPG"}));
  EXPECT_EQ(readFile(volume.path / "img.JPG"), "photo");
}

// A folder can neither be hard-linked nor replace the file that claims its name: it claims the
// name by an empty folder of ours, which it may replace, and never meets what holds the name.
void expectFolderMovesWithoutReplacing(const fs::path& at) {
  writeFile(at / "A" / "x", "x");
  writeFile(at / "B" / "y", "y");
  writeFile(at / "f", "f");
  const testing::HeldFolder held(pathText(at));
  EXPECT_EQ(moveEntry(held.folder, u"A", u"C").status, MoveStatus::Moved);
  EXPECT_EQ(moveEntry(held.folder, u"C", u"B").status, MoveStatus::TargetExists);
  EXPECT_EQ(moveEntry(held.folder, u"C", u"f").status, MoveStatus::TargetExists);
  endFolderMoves(held.folder);
  EXPECT_EQ(namesIn(at), (Names{"B", "C", "f"}));
  EXPECT_EQ(namesIn(at / "B"), Names{"y"});
  EXPECT_EQ(readFile(at / "C" / "x"), "x");
  EXPECT_EQ(readFile(at / "f"), "f");
}

TEST_F(OnExfat, AFolderClaimsItsNewNameByAnEmptyFolderAndReplacesNothing) {
  expectFolderMovesWithoutReplacing(volume.path);
  const testing::HeldFolder held(pathText(volume.path));
  EXPECT_EQ(moveThroughTemporaryName(held.folder, u"C", u"c").result.status, MoveStatus::Moved);
  endFolderMoves(held.folder);
  EXPECT_EQ(namesIn(volume.path), (Names{"B", "c", "f"}));
  EXPECT_EQ(readFile(volume.path / "c" / "x"), "x");
}

TEST(OnBindfs, AFolderMovesWithoutReplacingWhereOnlyFilesLink) {
  testing::BindfsVolume volume;
  if (!volume.skipReason.empty()) GTEST_SKIP() << "no bindfs mount: " << volume.skipReason;
  expectFolderMovesWithoutReplacing(volume.path);
}

// What a volume takes is remembered for the run (here the test's process): once a file was
// linked, a folder goes through a name of our own, and from there onto a claim.
TEST(OnBindfs, AFolderMovesWithoutReplacingOnceAFileWasLinked) {
  testing::BindfsVolume volume;
  if (!volume.skipReason.empty()) GTEST_SKIP() << "no bindfs mount: " << volume.skipReason;
  writeFile(volume.path / "learn" / "a");
  const testing::HeldFolder learn(pathText(volume.path / "learn"));
  ASSERT_EQ(moveEntry(learn.folder, u"a", u"b").status, MoveStatus::Moved);
  endFolderMoves(learn.folder);
  expectFolderMovesWithoutReplacing(volume.path / "tree");
}

TEST(OnBindfs, MovesByLinkAndUnlinkWithoutReplacing) {
  testing::BindfsVolume volume;
  if (!volume.skipReason.empty()) GTEST_SKIP() << "no bindfs mount: " << volume.skipReason;
  writeFile(volume.path / "a", "a");
  writeFile(volume.path / "b", "b");
  const testing::HeldFolder held(pathText(volume.path));
  EXPECT_FALSE(held.folder.renamesWithoutLinks);
  // The first move links first; once the volume is known to take links, the file goes through
  // a name of our own, which a target taken sends back to the old name.
  EXPECT_EQ(moveEntry(held.folder, u"a", u"c").status, MoveStatus::Moved);
  EXPECT_EQ(moveEntry(held.folder, u"c", u"b").status, MoveStatus::TargetExists);
  EXPECT_EQ(moveEntry(held.folder, u"c", u"d").status, MoveStatus::Moved);
  const MoveResult gone = moveEntry(held.folder, u"c", u"e");
  EXPECT_EQ(gone.status, MoveStatus::Failed);
  EXPECT_TRUE(gone.sourceMissing);
  endFolderMoves(held.folder);
  EXPECT_EQ(namesIn(volume.path), (Names{"b", "d"}));
  EXPECT_EQ(readFile(volume.path / "b"), "b");
  EXPECT_EQ(readFile(volume.path / "d"), "a");
}

TEST(TwoStepMove, RollsBackWhenTheNewNameBelongsToAnotherFile) {
  testing::ScratchFolder scratch;
  writeFile(scratch.path / "a", "a");
  fs::create_hard_link(scratch.path / "a", scratch.path / "b");
  const testing::HeldFolder held(pathText(scratch.path));
  const TwoStepMove move = moveThroughTemporaryName(held.folder, u"a", u"b");
  EXPECT_EQ(move.result.status, MoveStatus::TargetExists);
  EXPECT_TRUE(move.strandedName.empty());
  EXPECT_EQ(namesIn(scratch.path), (Names{"a", "b"}));
}

TEST(TwoStepMove, FindsAFreeTemporaryNamePastManyLeftovers) {
  testing::ScratchFolder scratch;
  writeFile(scratch.path / "IMG.JPG", "photo");
  for (std::size_t n = 1; n <= 150; ++n) {
    writeFile(scratch.path / encodeUtf8Lossless(temporaryName(u"IMG.JPG", n)), "left");
  }
  const testing::HeldFolder held(pathText(scratch.path));
  EXPECT_EQ(moveThroughTemporaryName(held.folder, u"IMG.JPG", u"img.jpg").result.status, MoveStatus::Moved);
  EXPECT_EQ(readFile(scratch.path / "img.jpg"), "photo");
  EXPECT_EQ(namesIn(scratch.path).size(), 151u);
}

std::u16string repeated(std::u16string_view part, int count) {
  std::u16string whole;
  for (int i = 0; i < count; ++i) whole += part;
  return whole;
}

TEST(TemporaryName, KeepsTheOldNameReadableAndShortensItOnlyToFit) {
  const struct {
    std::u16string name;
    bool shortened;
  } cases[] = {
      {u"IMG_0001.JPG", false},
      {u"x.tmp", false},
      {std::u16string(239, u'a'), false},  // 255 bytes with its frame
      {std::u16string(240, u'a'), true},
      {std::u16string(120, u'é'), true},    // two bytes each
      {repeated(u"\U0001F600", 60), true},  // four bytes each, and a pair is never cut
  };
  for (const auto& c : cases) {
    const std::u16string temporary = temporaryName(c.name, 7);
    EXPECT_TRUE(nameFitsOnDisk(temporary)) << encodeUtf8Lossless(temporary);
    const Leftover leftover = readLeftover(temporary);
    EXPECT_TRUE(leftover.found) << encodeUtf8Lossless(temporary);
    EXPECT_EQ(leftover.shortened, c.shortened) << encodeUtf8Lossless(temporary);
    EXPECT_TRUE(std::u16string_view(c.name).starts_with(leftover.newName));
    EXPECT_EQ(decodeUtf8Lossless(encodeUtf8Lossless(leftover.newName)), leftover.newName)
        << "cut within a character";
    if (!c.shortened) {
      EXPECT_EQ(leftover.newName, c.name);
    }
  }
  for (const std::u16string_view other : {u".tolbrisk-1.tmp", u".tolbrisk--x.tmp", u".tolbrisk-1-.tmp",
                                          u"tolbrisk-1-x.tmp", u".tolbrisk-1x.tmp", u".tolbrisk-1-x"}) {
    EXPECT_FALSE(readLeftover(other).found) << encodeUtf8Lossless(other);
  }
}

}  // namespace
}  // namespace tolbrisk
