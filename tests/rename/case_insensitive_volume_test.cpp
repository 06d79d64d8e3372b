// On a real volume that ignores letter case (exFAT through FUSE, which also refuses both
// RENAME_NOREPLACE and hard links): the probe, the fallback moves and the case-only rename.
#include <gtest/gtest.h>

#include "case_only_move.h"
#include "exfat_volume.h"
#include "held_folder.h"
#include "letter_case_probe.h"
#include "tolbrisk/platform/filesystem.h"
#include "tolbrisk/platform/text_encoding.h"

namespace tolbrisk {
namespace {

namespace fs = std::filesystem;
using testing::writeFile;

std::u16string text(const fs::path& path) {
  return decodeUtf8Lossless(path.string());
}

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class CaseInsensitiveVolume : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!volume.skipReason.empty()) GTEST_SKIP() << "no exFAT volume: " << volume.skipReason;
  }
  testing::ExfatVolume volume;
};

TEST_F(CaseInsensitiveVolume, ProbeTellsItFromAVolumeThatRespectsCase) {
  writeFile(volume.path / "IMG.JPG");
  const Listing onExfat = listFolderTree(text(volume.path), false);
  ASSERT_EQ(onExfat.folders.size(), 1u);
  EXPECT_TRUE(probeIgnoresLetterCase(onExfat, onExfat.folders[0]));

  testing::ScratchFolder scratch;
  writeFile(scratch.path / "IMG.JPG");
  const Listing onDisk = listFolderTree(text(scratch.path), false);
  EXPECT_FALSE(probeIgnoresLetterCase(onDisk, onDisk.folders[0]));
}

TEST_F(CaseInsensitiveVolume, MovesWithoutReplacingThroughTheFallbacks) {
  writeFile(volume.path / "a", "a");
  writeFile(volume.path / "b", "b");
  const testing::HeldFolder held(text(volume.path));
  EXPECT_EQ(moveEntry(held.folder, u"a", u"c").status, MoveStatus::Moved);
  EXPECT_EQ(moveEntry(held.folder, u"c", u"B").status, MoveStatus::TargetExists);
  EXPECT_EQ(namesIn(volume.path), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(testing::readFile(volume.path / "b"), "b");
}

TEST_F(CaseInsensitiveVolume, CaseOnlyRenameGoesThroughATemporaryName) {
  writeFile(volume.path / "IMG.JPG", "photo");
  const testing::HeldFolder held(text(volume.path));
  EXPECT_EQ(moveEntry(held.folder, u"IMG.JPG", u"img.JPG").status, MoveStatus::TargetExists)
      << "a direct move meets the file itself";
  const TwoStepMove move = moveThroughTemporaryName(held.folder, u"IMG.JPG", u"img.JPG");
  EXPECT_EQ(move.result.status, MoveStatus::Moved);
  EXPECT_TRUE(move.strandedName.empty());
  EXPECT_EQ(namesIn(volume.path), (std::vector<std::string>{"img.JPG"}));
  EXPECT_EQ(testing::readFile(volume.path / "img.JPG"), "photo");
}

TEST(TwoStepMove, RollsBackWhenTheNewNameBelongsToAnotherFile) {
  testing::ScratchFolder scratch;
  writeFile(scratch.path / "a", "a");
  fs::create_hard_link(scratch.path / "a", scratch.path / "b");
  const testing::HeldFolder held(text(scratch.path));
  const TwoStepMove move = moveThroughTemporaryName(held.folder, u"a", u"b");
  EXPECT_EQ(move.result.status, MoveStatus::TargetExists);
  EXPECT_TRUE(move.strandedName.empty());
  EXPECT_EQ(namesIn(scratch.path), (std::vector<std::string>{"a", "b"}));
}

}  // namespace
}  // namespace tolbrisk
