// What -x and -n meet only on real volumes: a file system that keeps no creation time, and
// files taken in the order they were made.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "fuse_volume.h"
#include "rename_run.h"

namespace tolbrisk::e2e {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

bool keepsCreationTimes(const fs::path& file) {
  struct statx st {};
  return statx(AT_FDCWD, file.c_str(), 0, STATX_BTIME, &st) == 0 && (st.stx_mask & STATX_BTIME) != 0;
}

TEST(ExtendedRun, AFileWithoutACreationTimeIsNotRenamedAndGetsNoOtherTime) {
  testing::BindfsVolume volume;
  if (!volume.skipReason.empty()) GTEST_SKIP() << "no bindfs mount: " << volume.skipReason;
  createFiles(volume.path, {"IMG_1.JPG"});
  if (keepsCreationTimes(volume.path / "IMG_1.JPG"))
    GTEST_SKIP() << "this bindfs mount keeps creation times";
  for (const char* mode : {"-o", "-p"}) {
    const ProgramResult result = runRename(volume.path, {mode, "-x", "-r0i^IMG", "-r0o${:c:yyyy}${:n}"});
    const std::string dir = volume.path.string();
    EXPECT_EQ(passLines(result.output),
              (Names{"Progressing " + dir,
                     "Not renamed: " + dir + "/IMG_1.JPG: the file system keeps no creation time for it"}));
    EXPECT_EQ(result.exitCode, 0);
  }
  EXPECT_EQ(namesBelow(volume.path), Names{"IMG_1.JPG"});
}

TEST(ExtendedRun, CreatedOrderTakesFilesAsTheyWereMadeAndDescTheOtherWay) {
  ScratchFolder folder;
  const Names made = {"c.txt", "a.txt", "b.txt"};
  for (const std::string& name : made) {
    createFiles(folder.path, {name});
    // Well past the coarse clock a file system may stamp times from.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!keepsCreationTimes(folder.path / "a.txt"))
    GTEST_SKIP() << "the scratch folder keeps no creation times";
  const std::string dir = folder.path.string();
  const auto lines = [&](const Names& order) {
    Names all{"Progressing " + dir};
    for (const std::string& name : order) all.push_back(dir + "/" + name + " > RegEx 1 > " + name + "t");
    return all;
  };
  EXPECT_EQ(passLines(runRename(folder.path, {"-o", "-ncreated", "-r0itxt$", "-r0otxtt"}).output),
            lines(made));
  EXPECT_EQ(passLines(runRename(folder.path, {"-o", "-ncreated,desc", "-r0itxt$", "-r0otxtt"}).output),
            lines({"b.txt", "a.txt", "c.txt"}));
}

}  // namespace
}  // namespace tolbrisk::e2e
