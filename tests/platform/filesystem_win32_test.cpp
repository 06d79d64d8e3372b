// The file-system layer on real Windows folders: separators, long paths and moves that never
// replace.
#include "tolbrisk/platform/filesystem.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "held_folder.h"
#include "scratch_folder.h"

namespace tolbrisk {
namespace {

namespace fs = std::filesystem;
using testing::pathText;
using testing::ScratchFolder;
using testing::writeFile;

std::vector<std::u16string> namesIn(const Listing& listing) {
  std::vector<std::u16string> names;
  for (const ListedEntry& entry : listing.entries) {
    names.push_back(listing.folders[entry.folder].path + u"|" + std::u16string(entryName(listing, entry)) +
                    (entry.kind == EntryKind::File ? u"|file" : u"|folder"));
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Win32Listing, HoldsEveryEntryWithBackslashedFolderPaths) {
  ScratchFolder scratch;
  writeFile(scratch.path / "IMG_1.JPG");
  writeFile(scratch.path / "no dot");
  fs::create_directories(scratch.path / "sub" / "deeper");
  writeFile(scratch.path / "sub" / "deeper" / "x.jpg");
  const std::u16string root = pathText(scratch.path);
  const Listing listing = listFolderTree(root, true);
  EXPECT_TRUE(listing.failures.empty());
  EXPECT_EQ(namesIn(listing),
            (std::vector<std::u16string>{root + u"\\sub\\deeper|x.jpg|file", root + u"\\sub|deeper|folder",
                                         root + u"|IMG_1.JPG|file", root + u"|no dot|file",
                                         root + u"|sub|folder"}));
}

std::uint32_t listedIndex(const Listing& listing, const fs::path& folder) {
  for (std::uint32_t i = 0; i < listing.folders.size(); ++i) {
    if (listing.folders[i].path == pathText(folder)) return i;
  }
  ADD_FAILURE() << folder << " is not listed";
  return 0;
}

// A folder is held from its parent's handle only while it is the folder listed, and a held
// folder's moves go by its handle, never replacing.
TEST(Win32FolderChain, HoldsOnlyTheFolderListedAndMovesInsideIt) {
  ScratchFolder scratch;
  const fs::path tree = scratch.path / "tree";
  for (const char* name : {"file", "other", "kept"}) fs::create_directories(tree / name);
  writeFile(tree / "kept" / "a");
  writeFile(tree / "kept" / "taken");
  const Listing listing = listFolderTree(pathText(tree), true);
  ASSERT_TRUE(listing.failures.empty());
  fs::rename(tree / "file", scratch.path / "file.real");
  writeFile(tree / "file");
  fs::rename(tree / "other", scratch.path / "other.real");
  fs::create_directory(tree / "other");

  FolderChain chain;
  MoveFolder folder;
  for (const char* name : {"file", "other"}) {
    EXPECT_EQ(holdListedFolder(chain, listing, listedIndex(listing, tree / name), folder).status,
              HoldStatus::Changed)
        << name;
  }
  ASSERT_EQ(holdListedFolder(chain, listing, listedIndex(listing, tree / "kept"), folder).status,
            HoldStatus::Held);
  // Wine takes a name relative to a folder's handle by the folder's path, so only Windows itself
  // can show a move going to the held folder once its path leads elsewhere; here the moves go by
  // the handle to the folder as it is.
  EXPECT_EQ(moveEntry(folder, u"a", u"taken").status, MoveStatus::TargetExists);
  EXPECT_EQ(moveEntry(folder, u"a", u"b").status, MoveStatus::Moved);
  EXPECT_TRUE(fs::exists(tree / "kept" / "b"));
  EXPECT_FALSE(fs::exists(tree / "kept" / "a"));
  const MoveResult missing = moveEntry(folder, u"absent", u"c");
  EXPECT_EQ(missing.status, MoveStatus::Failed);
  EXPECT_FALSE(missing.reason.empty());
  releaseFolderChain(chain);
}

TEST(Win32MoveEntry, NeverReplacesAndGivesTheSystemsReason) {
  ScratchFolder scratch;
  writeFile(scratch.path / "source", "source");
  writeFile(scratch.path / "file", "kept");
  fs::create_directory(scratch.path / "folder");
  const std::u16string folder = pathText(scratch.path);
  const testing::HeldFolder held(folder);
  EXPECT_EQ(moveEntry(held.folder, u"source", u"file").status, MoveStatus::TargetExists);
  EXPECT_EQ(moveEntry(held.folder, u"source", u"folder").status, MoveStatus::TargetExists);
  EXPECT_EQ(testing::readFile(scratch.path / "file"), "kept");
  const MoveResult missing = moveEntry(held.folder, u"absent", u"new");
  EXPECT_EQ(missing.status, MoveStatus::Failed);
  EXPECT_FALSE(missing.reason.empty());
  EXPECT_NE(missing.reason.back(), u'\n');
  EXPECT_EQ(moveEntry(held.folder, u"source", u"moved").status, MoveStatus::Moved);
  EXPECT_EQ(testing::readFile(scratch.path / "moved"), "source");
}

TEST(Win32LongPaths, WorkBeyondMaxPath) {
  ScratchFolder scratch;
  std::u16string deep = pathText(scratch.path);
  for (char16_t letter = u'a'; letter < u'g'; ++letter) deep += u"\\" + std::u16string(50, letter);
  ASSERT_GT(deep.size(), 260u);
  const fs::path prefixed(u"\\\\?\\" + deep);
  fs::create_directories(prefixed);
  writeFile(prefixed / "IMG.JPG");

  const FolderLookup found = findFolder(deep + u"\\.\\x\\..");
  EXPECT_EQ(found.status, FolderStatus::Found);
  EXPECT_EQ(found.path, deep);
  const Listing listing = listFolderTree(deep, false);
  ASSERT_EQ(listing.entries.size(), 1u);
  EXPECT_EQ(entryName(listing, listing.entries[0]), u"IMG.JPG");
  const testing::HeldFolder held(deep);
  EXPECT_EQ(moveEntry(held.folder, u"IMG.JPG", u"photo.jpg").status, MoveStatus::Moved);
  EXPECT_TRUE(fs::exists(prefixed / "photo.jpg"));
}

// Windows takes "." and ".." from the text, so x\.. needs no x.
TEST(Win32FindFolder, ResolvesInTheSystemsOwnForm) {
  ScratchFolder scratch;
  fs::create_directories(scratch.path / "a" / "b" / "d");
  writeFile(scratch.path / "file");
  const std::u16string base = pathText(scratch.path);
  const struct {
    std::u16string input, expected;
  } cases[] = {
      {base + u"\\a\\.\\b\\\\x\\..\\d\\", base + u"\\a\\b\\d"},
      {base + u"/a/b", base + u"\\a\\b"},
      {u"C:\\", u"C:\\"},
      {u"C:\\..", u"C:\\"},
      {u".", pathText(fs::current_path())},
  };
  for (const auto& c : cases) {
    const FolderLookup found = findFolder(c.input);
    EXPECT_EQ(found.status, FolderStatus::Found);
    EXPECT_EQ(found.path, c.expected);
  }
  EXPECT_EQ(findFolder(base + u"\\missing").status, FolderStatus::NotFound);
  EXPECT_EQ(findFolder(base + u"\\missing\\below").status, FolderStatus::NotFound);
  EXPECT_EQ(findFolder(base + u"\\file").status, FolderStatus::NotAFolder);
}

}  // namespace
}  // namespace tolbrisk
