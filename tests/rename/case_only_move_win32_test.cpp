// A case-only rename on a Windows folder, which ignores letter case: it goes through a
// temporary name.
#include <gtest/gtest.h>

#include "case_only_move.h"
#include "held_folder.h"
#include "letter_case_probe.h"
#include "scratch_folder.h"
#include "tolbrisk/platform/filesystem.h"

namespace tolbrisk {
namespace {

namespace fs = std::filesystem;
using testing::pathText;
using testing::ScratchFolder;
using testing::writeFile;

TEST(Win32LetterCase, ACaseOnlyRenameGoesThroughATemporaryName) {
  ScratchFolder scratch;
  writeFile(scratch.path / "IMG.JPG", "photo");
  const std::u16string folder = pathText(scratch.path);
  const testing::HeldFolder held(folder);
  const Listing listing = listFolderTree(folder, false);
  EXPECT_TRUE(probeIgnoresLetterCase(held.folder, listing, listing.folders.at(0), false))
      << "img.jpg finds the same file, with nothing written";
  EXPECT_TRUE(isSameEntry(folder, u"IMG.JPG", u"img.jpg"));

  const TwoStepMove move = moveThroughTemporaryName(held.folder, u"IMG.JPG", u"img.JPG");
  EXPECT_EQ(move.result.status, MoveStatus::Moved);
  const Listing after = listFolderTree(folder, false);
  ASSERT_EQ(after.entries.size(), 1u);
  EXPECT_EQ(entryName(after, after.entries[0]), u"img.JPG");
  EXPECT_EQ(testing::readFile(scratch.path / "img.JPG"), "photo");
}

}  // namespace
}  // namespace tolbrisk
