// The file-system layer on real folders: what the listing holds, what a move may and may not
// do, and how paths are resolved.
#include "tolbrisk/platform/filesystem.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

#include "held_folder.h"
#include "scratch_folder.h"
#include "tolbrisk/platform/text_encoding.h"

namespace tolbrisk {
namespace {

namespace fs = std::filesystem;
using testing::pathText;
using testing::ScratchFolder;
using testing::writeFile;

// Each listed folder's entries as "name:kind", sorted, keyed by the folder's path.
std::map<std::string, std::vector<std::string>> describe(const Listing& listing) {
  std::map<std::string, std::vector<std::string>> folders;
  for (const ListedEntry& entry : listing.entries) {
    const ListedFolder& folder = listing.folders.at(entry.folder);
    folders[encodeUtf8Lossless(folder.path)].push_back(
        encodeUtf8Lossless(entryName(listing, entry)) +
        (entry.kind == EntryKind::File ? ":file" : ":folder"));
  }
  for (const ListedFolder& folder : listing.folders) folders[encodeUtf8Lossless(folder.path)];
  for (auto& [path, names] : folders) std::sort(names.begin(), names.end());
  return folders;
}

TEST(Listing, HoldsEveryEntryOfEveryFolderBelowAndEntersNoLink) {
  ScratchFolder scratch;
  const fs::path root = scratch.path;
  writeFile(root / "IMG_1.JPG");
  writeFile(root / ".hidden");
  writeFile(root / "no dot");
  fs::create_directories(root / "sub" / "deeper");
  writeFile(root / "sub" / "deeper" / "x.jpg");
  fs::create_symlink(root / "IMG_1.JPG", root / "file link");
  fs::create_symlink(root / "sub", root / "folder link");
  fs::create_symlink(root / "nowhere", root / "dangling");
  mkfifo((root / "fifo").c_str(), 0600);

  const Listing listing = listFolderTree(pathText(root), true);
  EXPECT_TRUE(listing.failures.empty());
  const std::map<std::string, std::vector<std::string>> expected{
      {root.string(),
       {".hidden:file", "IMG_1.JPG:file", "dangling:file", "fifo:file", "file link:file",
        "folder link:folder", "no dot:file", "sub:folder"}},
      {(root / "sub").string(), {"deeper:folder"}},
      {(root / "sub" / "deeper").string(), {"x.jpg:file"}},
  };
  EXPECT_EQ(describe(listing), expected);
  for (const ListedFolder& folder : listing.folders) {
    for (uint32_t i = folder.firstEntry; i < folder.firstEntry + folder.entryCount; ++i) {
      EXPECT_EQ(&listing.folders[listing.entries[i].folder], &folder)
          << "entries of a folder are contiguous";
    }
  }

  const Listing topOnly = listFolderTree(pathText(root), false);
  ASSERT_EQ(topOnly.folders.size(), 1u);
  EXPECT_EQ(topOnly.entries.size(), 8u);
}

TEST(Listing, KeepsNamesThatAreNotUtf8ByteForByte) {
  ScratchFolder scratch;
  const std::string odd = "caf\xc3\xa9 \xff\xfe.jpg";
  writeFile(scratch.path / odd);
  const Listing listing = listFolderTree(pathText(scratch.path), false);
  ASSERT_EQ(listing.entries.size(), 1u);
  EXPECT_EQ(encodeUtf8Lossless(entryName(listing, listing.entries[0])), odd);
}

// Many system records to a folder, more than one read takes, and names longer in all than the
// room a folder's size on disk suggests: every name is listed whole, in both folders.
TEST(Listing, ReadsBigFoldersOfLongNamesWhole) {
  ScratchFolder scratch;
  fs::create_directory(scratch.path / "sub");
  std::map<std::string, std::vector<std::string>> expected{{scratch.path.string(), {"sub:folder"}},
                                                           {(scratch.path / "sub").string(), {}}};
  for (int i = 0; i < 1500; ++i) {
    const std::string name = std::to_string(i) + std::string(200, 'x');
    const fs::path folder = i % 3 == 0 ? scratch.path / "sub" : scratch.path;
    writeFile(folder / name);
    expected[folder.string()].push_back(name + ":file");
  }
  for (auto& [path, names] : expected) std::sort(names.begin(), names.end());
  const Listing listing = listFolderTree(pathText(scratch.path), true);
  EXPECT_TRUE(listing.failures.empty());
  EXPECT_EQ(describe(listing), expected);
}

TEST(Listing, ReportsAFolderItCannotOpen) {
  ScratchFolder scratch;
  const Listing listing = listFolderTree(pathText(scratch.path / "gone"), true);
  ASSERT_EQ(listing.failures.size(), 1u);
  EXPECT_EQ(listing.failures[0].folder, pathText(scratch.path / "gone"));
  EXPECT_EQ(listing.failures[0].reason, u"No such file or directory");
  EXPECT_TRUE(listing.entries.empty());
}

// Every fact of a listing in its order, whatever where its names sit in the arena.
std::vector<std::string> inOrder(const Listing& listing) {
  std::vector<std::string> facts;
  for (const ListedFolder& folder : listing.folders) {
    facts.push_back("folder " + encodeUtf8Lossless(folder.path) + " in " + std::to_string(folder.parent) +
                    " as " +
                    encodeUtf8Lossless(
                        std::u16string_view(listing.names).substr(folder.nameOffset, folder.nameLength)) +
                    " id " + std::to_string(folder.identity.file) + " case " +
                    std::to_string(folder.ignoresLetterCase.value_or(2)));
    for (std::uint32_t e = folder.firstEntry; e < folder.firstEntry + folder.entryCount; ++e) {
      const ListedEntry& entry = listing.entries.at(e);
      facts.push_back("  " + std::to_string(entry.folder) + " " +
                      encodeUtf8Lossless(entryName(listing, entry)) +
                      (entry.kind == EntryKind::File ? " file" : " folder"));
    }
  }
  for (const ListingFailure& failure : listing.failures)
    facts.push_back("failed " + encodeUtf8Lossless(failure.folder) + ": " +
                    encodeUtf8Lossless(failure.reason));
  EXPECT_EQ(facts.size(), listing.folders.size() + listing.entries.size() + listing.failures.size());
  return facts;
}

// Walkers hand folders on as they go idle, so that a wide tree is split many ways: whatever the
// split, the listing is the one walk's, folder for folder, entry for entry, failure for failure.
TEST(Listing, InParallelEqualsTheOneWalk) {
  ScratchFolder scratch;
  const fs::path root = scratch.path;
  for (int i = 0; i < 60; ++i) {
    const fs::path folder = root / ("f" + std::to_string(i));
    fs::create_directories(folder / "a" / "b");
    fs::create_directory(folder / "empty");
    for (int f = 0; f < i % 7; ++f) writeFile(folder / "a" / ("x" + std::to_string(f)));
    writeFile(folder / "a" / "b" / "y");
    fs::create_directory_symlink(folder / "a", folder / "link to a");
  }
  fs::path deep = root / "f3";
  for (int depth = 0; depth < 80; ++depth) deep /= "d";  // past the handles a chain holds
  fs::create_directories(deep);
  writeFile(deep / "bottom");
  fs::create_directory(root / "f5" / "closed");
  writeFile(root / "f5" / "closed" / "z");
  chmod((root / "f5" / "closed").c_str(), 0);  // not read, but where the user is root
  mkfifo((root / "f7" / "fifo").c_str(), 0600);

  const std::vector<std::string> oneWalk = inOrder(listFolderTree(pathText(root), true));
  ASSERT_GT(oneWalk.size(), 60u * 5);
  for (const int walkers : {1, 2, 8, 32}) {
    EXPECT_EQ(inOrder(listFolderTreeInParallel(pathText(root), true, walkers)), oneWalk) << walkers;
    // The folders it keeps open for the pass, as many as the bound allows, each the one listed
    // under its number, however the parts were numbered while they were read.
    KeptFolders kept;
    const Listing listing = listFolderTreeInParallel(pathText(root), true, walkers, &kept);
    EXPECT_EQ(inOrder(listing), oneWalk) << walkers;
    EXPECT_EQ(kept.folders.size(), 256u) << walkers;
    for (size_t i = 0; i < kept.folders.size(); ++i) {
      const KeptFolder& folder = kept.folders[i];
      if (i > 0) {
        EXPECT_LT(kept.folders[i - 1].folder, folder.folder);
      }
      struct stat st {};
      ASSERT_EQ(fstat(static_cast<int>(folder.handle), &st), 0);
      EXPECT_EQ(FolderIdentity({st.st_dev, st.st_ino}), listing.folders.at(folder.folder).identity)
          << walkers << " " << encodeUtf8Lossless(listing.folders.at(folder.folder).path);
    }
    releaseKeptFolders(kept);
  }
  chmod((root / "f5" / "closed").c_str(), 0700);
  const Listing gone = listFolderTreeInParallel(pathText(root / "gone"), true, 4);
  EXPECT_EQ(inOrder(gone), inOrder(listFolderTree(pathText(root / "gone"), true)));
  EXPECT_EQ(gone.failures.size(), 1u);
}

std::uint32_t listedIndex(const Listing& listing, const fs::path& folder) {
  for (std::uint32_t i = 0; i < listing.folders.size(); ++i) {
    if (listing.folders[i].path == pathText(folder)) return i;
  }
  ADD_FAILURE() << folder << " is not listed";
  return 0;
}

// Holds the listed folder through the chain; true when it could be held.
HoldStatus hold(FolderChain& chain, const Listing& listing, const fs::path& folder) {
  MoveFolder moveFolder;
  return holdListedFolder(chain, listing, listedIndex(listing, folder), moveFolder).status;
}

// A folder that is not the one listed any more, whatever took its name: the chain holds none of
// them, nor anything below them, and goes on with the others.
TEST(FolderChain, HoldsNoFolderThatChangedSinceItWasListed) {
  ScratchFolder scratch;
  const fs::path tree = scratch.path / "tree", outside = scratch.path / "outside";
  for (const char* name : {"link", "file", "fifo", "other", "kept"})
    fs::create_directories(tree / name / "below");
  fs::create_directories(outside / "below");
  const Listing listing = listFolderTree(pathText(tree), true);
  ASSERT_TRUE(listing.failures.empty());

  fs::rename(tree / "link", scratch.path / "link.real");
  fs::create_directory_symlink(outside, tree / "link");
  fs::rename(tree / "file", scratch.path / "file.real");
  writeFile(tree / "file");
  fs::rename(tree / "fifo", scratch.path / "fifo.real");
  mkfifo((tree / "fifo").c_str(), 0600);
  fs::rename(tree / "other", scratch.path / "other.real");
  fs::create_directories(tree / "other" / "below");

  FolderChain chain;
  EXPECT_EQ(hold(chain, listing, tree), HoldStatus::Held);
  for (const char* name : {"link", "file", "fifo", "other"}) {
    EXPECT_EQ(hold(chain, listing, tree / name), HoldStatus::Changed) << name;
    EXPECT_EQ(hold(chain, listing, tree / name / "below"), HoldStatus::InsideLost) << name;
  }
  EXPECT_EQ(hold(chain, listing, tree / "kept" / "below"), HoldStatus::Held);
  releaseFolderChain(chain);

  // The top folder is held by its path again, and only while it is still the folder listed.
  fs::rename(tree, scratch.path / "tree.real");
  fs::create_directory_symlink(outside, tree);
  EXPECT_EQ(hold(chain, listing, tree), HoldStatus::Changed);
  releaseFolderChain(chain);
}

// A folder the chain holds already, above the one it holds last (as a listing goes back to a
// parent for its next subfolder), is kept by its handle: not opened again by its path, which
// may lead elsewhere by now.
TEST(FolderChain, KeepsAHeldAncestorByItsHandle) {
  ScratchFolder scratch;
  const fs::path tree = scratch.path / "tree";
  for (const char* name : {"a/below", "b"}) fs::create_directories(tree / name);
  const Listing listing = listFolderTree(pathText(tree), true);
  ASSERT_TRUE(listing.failures.empty());

  FolderChain chain;
  EXPECT_EQ(hold(chain, listing, tree / "a" / "below"), HoldStatus::Held);
  fs::rename(tree, scratch.path / "moved");
  for (const fs::path& folder : {tree, tree / "b", tree / "a"})
    EXPECT_EQ(hold(chain, listing, folder), HoldStatus::Held) << folder;
  releaseFolderChain(chain);
}

size_t openDescriptors() {
  return static_cast<size_t>(
      std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// The pass takes the folders the listing kept open only where their names in the held parents
// still lead to them: a kept handle is the folder listed wherever it went since, so a folder
// moved out of the tree or renamed is not held by it, nor one swapped for a link or another
// folder. The others are held by the listing's own handles, and every handle is closed after.
TEST(FolderChain, TakesAKeptFolderOnlyWhileItsNameStillLeadsToIt) {
  ScratchFolder scratch;
  const fs::path tree = scratch.path / "tree", outside = scratch.path / "outside";
  for (const char* name : {"moved", "renamed", "link", "other", "kept"})
    fs::create_directories(tree / name / "below");
  fs::create_directories(outside / "below");
  const size_t before = openDescriptors();
  KeptFolders kept;
  const Listing listing = listFolderTree(pathText(tree), true, &kept);
  ASSERT_TRUE(listing.failures.empty());
  ASSERT_EQ(kept.folders.size(), listing.folders.size());

  fs::rename(tree / "moved", scratch.path / "moved");
  fs::rename(tree / "renamed", tree / "renamed again");
  fs::rename(tree / "link", scratch.path / "link.real");
  fs::create_directory_symlink(outside, tree / "link");
  fs::rename(tree / "other", scratch.path / "other.real");
  fs::create_directories(tree / "other" / "below");

  FolderChain chain;
  chain.kept = &kept;
  EXPECT_EQ(hold(chain, listing, tree), HoldStatus::Held);
  for (const char* name : {"moved", "renamed", "link", "other"}) {
    EXPECT_EQ(hold(chain, listing, tree / name), HoldStatus::Changed) << name;
    EXPECT_EQ(hold(chain, listing, tree / name / "below"), HoldStatus::InsideLost) << name;
  }
  MoveFolder moveFolder;
  ASSERT_EQ(
      holdListedFolder(chain, listing, listedIndex(listing, tree / "kept" / "below"), moveFolder).status,
      HoldStatus::Held);
  // The listing's handle read the folder to its end; one opened again would stand at its start.
  EXPECT_NE(lseek(static_cast<int>(moveFolder.handle), 0, SEEK_CUR), 0);
  releaseFolderChain(chain);

  // The top folder by its path, which now leads to another folder.
  fs::rename(tree, scratch.path / "tree.real");
  fs::create_directory(tree);
  EXPECT_EQ(hold(chain, listing, tree), HoldStatus::Changed);
  releaseFolderChain(chain);
  releaseKeptFolders(kept);
  EXPECT_EQ(openDescriptors(), before);
}

// A tree far deeper than the handles kept open: every folder is held with a bounded number of
// them, and a folder above whose handle was closed meanwhile is checked again when it is opened
// again, so that swapping it then is seen; as well where the listing kept some of its folders
// open for the pass (as many as the bound lets it), which are taken only where they still are.
class DeepTree : public ::testing::TestWithParam<bool> {};

TEST_P(DeepTree, IsWalkedWithFewHandlesAndWhatIsOpenedAgainIsCheckedAgain) {
  ScratchFolder scratch;
  fs::path deepest = scratch.path;
  std::vector<fs::path> sides;
  for (int depth = 0; depth < 300; ++depth) {
    sides.push_back(deepest / "side");
    fs::create_directory(sides.back());
    deepest /= "d";
    fs::create_directory(deepest);
  }
  const size_t unlisted = openDescriptors();
  KeptFolders kept;
  const Listing listing = listFolderTree(pathText(scratch.path), true, GetParam() ? &kept : nullptr);
  ASSERT_TRUE(listing.failures.empty());
  ASSERT_EQ(listing.folders.size(), 601u);
  EXPECT_EQ(kept.folders.size(), GetParam() ? 256u : 0u);

  const size_t before = openDescriptors();
  FolderChain chain;
  chain.kept = &kept;
  EXPECT_EQ(hold(chain, listing, deepest), HoldStatus::Held);
  EXPECT_LE(openDescriptors(), before + 64);
  for (std::uint32_t i = 0; i < listing.folders.size(); ++i) {
    MoveFolder moveFolder;
    EXPECT_EQ(holdListedFolder(chain, listing, i, moveFolder).status, HoldStatus::Held) << i;
  }
  EXPECT_LE(openDescriptors(), before + 64);

  EXPECT_EQ(hold(chain, listing, deepest), HoldStatus::Held);
  // A folder above it whose handle in the chain is long closed; where folders were kept, the
  // folder itself, whose handle the listing kept.
  const fs::path high = GetParam() ? sides[200] : sides[3].parent_path();
  const std::uint32_t highIndex = listedIndex(listing, high);
  EXPECT_EQ(std::any_of(kept.folders.begin(), kept.folders.end(),
                        [&](const KeptFolder& folder) { return folder.folder == highIndex; }),
            GetParam());
  fs::rename(high, scratch.path / "high.real");
  fs::create_directory_symlink(scratch.path / "high.real", high);
  MoveFolder moveFolder;
  const FolderHold lost = holdListedFolder(chain, listing, listedIndex(listing, sides[200]), moveFolder);
  EXPECT_EQ(lost.status, HoldStatus::Changed);
  EXPECT_EQ(listing.folders.at(lost.folder).path, pathText(high));
  EXPECT_EQ(hold(chain, listing, sides[1]), HoldStatus::Held);
  releaseFolderChain(chain);
  EXPECT_EQ(openDescriptors(), before);
  releaseKeptFolders(kept);
  EXPECT_EQ(openDescriptors(), unlisted);
}

INSTANTIATE_TEST_SUITE_P(ListingsFolders, DeepTree, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& keep) {
                           return keep.param ? "Kept" : "Closed";
                         });

TEST(MoveEntry, RenamesWithinTheFolder) {
  ScratchFolder scratch;
  writeFile(scratch.path / "IMG.JPG", "photo");
  const testing::HeldFolder held(pathText(scratch.path));
  const MoveResult result = moveEntry(held.folder, u"IMG.JPG", u"photo.jpg");
  EXPECT_EQ(result.status, MoveStatus::Moved);
  EXPECT_FALSE(fs::exists(scratch.path / "IMG.JPG"));
  EXPECT_EQ(testing::readFile(scratch.path / "photo.jpg"), "photo");
}

TEST(MoveEntry, NeverReplacesWhatHoldsTheNewName) {
  ScratchFolder scratch;
  writeFile(scratch.path / "source", "source");
  writeFile(scratch.path / "file", "kept");
  fs::create_directory(scratch.path / "folder");
  fs::create_symlink(scratch.path / "nowhere", scratch.path / "dangling");
  const testing::HeldFolder held(pathText(scratch.path));
  for (const char16_t* target : {u"file", u"folder", u"dangling"}) {
    const MoveResult result = moveEntry(held.folder, u"source", target);
    EXPECT_EQ(result.status, MoveStatus::TargetExists) << encodeUtf8Lossless(target);
  }
  EXPECT_EQ(testing::readFile(scratch.path / "source"), "source");
  EXPECT_EQ(testing::readFile(scratch.path / "file"), "kept");
  EXPECT_TRUE(fs::is_symlink(scratch.path / "dangling"));
}

TEST(MoveEntry, GivesTheSystemsReasonWhenItFails) {
  ScratchFolder scratch;
  writeFile(scratch.path / "source");
  const testing::HeldFolder held(pathText(scratch.path));
  const MoveResult missing = moveEntry(held.folder, u"absent", u"new");
  EXPECT_EQ(missing.status, MoveStatus::Failed);
  EXPECT_EQ(missing.reason, u"No such file or directory");
  const MoveResult tooLong = moveEntry(held.folder, u"source", std::u16string(300, u'x'));
  EXPECT_EQ(tooLong.status, MoveStatus::Failed);
  EXPECT_EQ(tooLong.reason, u"File name too long");
  EXPECT_TRUE(fs::exists(scratch.path / "source"));
}

TEST(MoveEntry, RenamesALinkItselfNeverItsTarget) {
  ScratchFolder scratch;
  writeFile(scratch.path / "target.jpg");
  fs::create_symlink("target.jpg", scratch.path / "link.JPG");
  const testing::HeldFolder held(pathText(scratch.path));
  EXPECT_EQ(moveEntry(held.folder, u"link.JPG", u"link.jpg").status, MoveStatus::Moved);
  EXPECT_TRUE(fs::exists(scratch.path / "target.jpg"));
  EXPECT_EQ(fs::read_symlink(scratch.path / "link.jpg"), "target.jpg");
}

TEST(IsSameEntry, TellsHardLinksFromOtherFiles) {
  ScratchFolder scratch;
  writeFile(scratch.path / "a");
  writeFile(scratch.path / "b");
  fs::create_hard_link(scratch.path / "a", scratch.path / "a2");
  const std::u16string folder = pathText(scratch.path);
  EXPECT_TRUE(isSameEntry(folder, u"a", u"a2"));
  EXPECT_FALSE(isSameEntry(folder, u"a", u"b"));
  EXPECT_FALSE(isSameEntry(folder, u"a", u"missing"));
}

TEST(FindFolder, ResolvesAsTheSystemDoesThroughLinks) {
  ScratchFolder scratch;
  const fs::path real = fs::canonical(scratch.path);
  fs::create_directories(real / "a" / "b" / "d");
  fs::create_symlink(real / "a" / "b" / "d", real / "link");
  const std::u16string base = pathText(real);
  const struct {
    std::u16string input, expected;
  } cases[] = {
      {base + u"/a/./b//d/../d/", base + u"/a/b/d"},
      {base + u"/link", base + u"/a/b/d"},
      {base + u"/link/..", base + u"/a/b"},  // the target's parent, not the link's
      {u"/..", u"/"},
      {u".", pathText(fs::canonical(fs::current_path()))},
  };
  for (const auto& c : cases) {
    const FolderLookup found = findFolder(c.input);
    EXPECT_EQ(found.status, FolderStatus::Found) << encodeUtf8Lossless(c.input);
    EXPECT_EQ(encodeUtf8Lossless(found.path), encodeUtf8Lossless(c.expected))
        << encodeUtf8Lossless(c.input);
  }
}

TEST(FindFolder, TellsWhyAPathIsNoFolder) {
  ScratchFolder scratch;
  writeFile(scratch.path / "file");
  fs::create_symlink(scratch.path / "gone", scratch.path / "dangling");
  const std::u16string base = pathText(scratch.path);
  const struct {
    std::u16string input;
    FolderStatus status;
  } cases[] = {
      {base + u"/missing", FolderStatus::NotFound},  {base + u"/file/below", FolderStatus::NotFound},
      {base + u"/dangling", FolderStatus::NotFound}, {u" .", FolderStatus::NotFound},
      {base + u"/file", FolderStatus::NotAFolder},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(findFolder(c.input).status, c.status) << encodeUtf8Lossless(c.input);
  }
  const FolderLookup tooLong = findFolder(base + u"/" + std::u16string(300, u'x'));
  EXPECT_EQ(tooLong.status, FolderStatus::Failed);
  EXPECT_EQ(encodeUtf8Lossless(tooLong.reason), "File name too long");
}

// The limit is 255 bytes of the name on disk, where an escaped byte takes one and a character
// up to four; the real file system agrees on each side of it.
TEST(NameFitsOnDisk, CountsTheBytesTheNameTakesOnDisk) {
  const auto times = [](std::u16string_view unit, std::size_t count) {
    std::u16string text;
    for (std::size_t i = 0; i < count; ++i) text += unit;
    return text;
  };
  const struct {
    std::u16string name;
    bool fits;
  } cases[] = {
      {times(u"x", 255), true},
      {times(u"x", 256), false},
      {times(u"\u00e9", 127) + u"x", true},  // 255 bytes
      {times(u"\u00e9", 128), false},        // 256 bytes in 128 units
      {times(u"\U0001F4F7", 63) + u"xyz", true},
      {times(u"\U0001F4F7", 64), false},
      {times(u"\xDCFF", 255), true},  // escaped bytes
      {times(u"\xD800", 86), false},  // a lone surrogate of another kind takes three
  };
  ScratchFolder folder;
  for (const auto& c : cases) {
    EXPECT_EQ(nameFitsOnDisk(c.name), c.fits) << c.name.size();
    const std::string path = encodeUtf8Lossless(joinPath(decodeUtf8Lossless(folder.path.string()), c.name));
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0600);
    EXPECT_EQ(fd >= 0, c.fits) << c.name.size();
    if (fd >= 0) close(fd);
  }
  EXPECT_EQ(nameTooLongReason(), u"File name too long");
}

TEST(StoredFormIfOther, GivesTheNameAListingShowsWhereTheTextSpellsItsBytesAnotherWay) {
  EXPECT_EQ(storedFormIfOther(u"\xDCC3\xDCA9.jpg"), std::optional<std::u16string>(u"\u00e9.jpg"));
  EXPECT_EQ(storedFormIfOther(u"\xD800x"), std::optional<std::u16string>(u"\xDCED\xDCA0\xDC80x"));
  for (std::u16string_view same : {u"plain.jpg", u"\u00e9\U0001F4F7",
                                   u"\xDCFF"
                                   u"a\xDCC3"}) {
    EXPECT_EQ(storedFormIfOther(same), std::nullopt) << encodeUtf8Lossless(same);
  }
}

TEST(UpcaseName, MapsEachUnitAsAnExfatVolumeDoes) {
  const struct {
    std::u16string name, upper;
  } cases[] = {
      {u"Img_01.jpg", u"IMG_01.JPG"},
      {u"été ÿ ω ǆ", u"ÉTÉ Ÿ Ω Ǆ"},
      // Unicode upper-cases these, the volume keeps them: each is a name of its own there.
      {u"ſ ı ǅ µ ა", u"ſ ı ǅ µ ა"},
      {u"ß", u"ß"},
      {decodeUtf8Lossless("a\xff"), decodeUtf8Lossless("A\xff")},
      {u"\U0001F600x", u"\U0001F600X"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(encodeUtf8Lossless(upcaseName(c.name)), encodeUtf8Lossless(c.upper));
}

TEST(ProbeLetterCase, FindsThatAFolderHereRespectsCaseAndLeavesNothing) {
  ScratchFolder scratch;
  const testing::HeldFolder held(pathText(scratch.path));
  EXPECT_EQ(probeLetterCase(held.folder, u".probe"), LetterCaseProbe::RespectsCase);
  writeFile(scratch.path / ".taken");
  EXPECT_EQ(probeLetterCase(held.folder, u".taken"), LetterCaseProbe::NameTaken);
  fs::remove(scratch.path / ".taken");
  EXPECT_TRUE(fs::is_empty(scratch.path));
}

TEST(MoveFolder, VolumesWhoseRenameRefusesToReplaceAnswerWithoutAFileMade) {
  // The scratch folder's disk (ext4 here) and tmpfs: both rename without replacing, neither folds
  // case in a folder not flagged for it.
  ScratchFolder scratch;
  for (const fs::path& folder : {scratch.path, fs::path("/dev/shm")}) {
    const testing::HeldFolder held(pathText(folder));
    EXPECT_TRUE(held.folder.renamesWithoutLinks) << folder;
    EXPECT_EQ(volumeIgnoresLetterCase(held.folder), false) << folder;
    EXPECT_EQ(listFolderTree(pathText(folder), false).folders.at(0).ignoresLetterCase, false)
        << "the listing asks too: " << folder;
  }
  EXPECT_TRUE(fs::is_empty(scratch.path));
  const MoveFolder unopened{pathText(scratch.path / "gone")};
  EXPECT_FALSE(unopened.renamesWithoutLinks);
  EXPECT_EQ(volumeIgnoresLetterCase(unopened), std::nullopt);
}

TEST(FinishLinkedMove, RemovesTheOldNameOnlyWhileItIsTheLinkedFile) {
  ScratchFolder scratch;
  writeFile(scratch.path / "a", "photo");
  fs::create_hard_link(scratch.path / "a", scratch.path / "b");
  writeFile(scratch.path / "c", "photo");
  fs::create_hard_link(scratch.path / "c", scratch.path / "d");
  // Another program saves c anew: a new file renamed over the old name.
  writeFile(scratch.path / "c.new", "saved");
  fs::rename(scratch.path / "c.new", scratch.path / "c");
  const testing::HeldFolder held(pathText(scratch.path));
  EXPECT_EQ(finishLinkedMove(held.folder, u"a", u"b").status, MoveStatus::Moved);
  EXPECT_EQ(finishLinkedMove(held.folder, u"c", u"d").status, MoveStatus::OldNameTaken);
  EXPECT_FALSE(fs::exists(scratch.path / "a"));
  EXPECT_EQ(testing::readFile(scratch.path / "b"), "photo");
  EXPECT_EQ(testing::readFile(scratch.path / "c"), "saved");
  EXPECT_EQ(testing::readFile(scratch.path / "d"), "photo");
  endFolderMoves(held.folder);
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path), fs::directory_iterator()), 3)
      << "nothing is left under a name of its own";
}

}  // namespace
}  // namespace tolbrisk
