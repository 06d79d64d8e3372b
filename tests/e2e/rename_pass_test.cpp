// The renaming pass through the real binary on real folders: the main paths of a run.
#include <gtest/gtest.h>

#include "rename_run.h"

namespace tolbrisk::e2e {
namespace {

using Names = std::vector<std::string>;

const std::vector<std::string> kPhotoPatterns = {
    "-r0iIMG_([0-9]+).JPG", "-r0oPhoto$1.jpg", "-r1iIMG", "-r1oXX", "-r2i_", "-r2o-"};

TEST(RenamePass, RenamesEachFileByTheFirstPatternThatChangesItsName) {
  ScratchFolder folder;
  createFiles(folder.path, {"IMG_0042.JPG", "img_0043.jpg", "IMG.png", "A_B_C.jpg", "same.txt"});
  const ProgramResult result = runRename(folder.path, kPhotoPatterns);
  const std::string dir = folder.path.string();
  EXPECT_EQ(fileBlocks(result.output),
            (Names{"Progressing " + dir, dir + "/A_B_C.jpg > RegEx 3 > A-B-C.jpg",
                   dir + "/IMG.png > RegEx 2 > XX.png", dir + "/IMG_0042.JPG > RegEx 1 > Photo0042.jpg",
                   dir + "/img_0043.jpg > RegEx 1 > Photo0043.jpg"}));
  EXPECT_EQ(namesBelow(folder.path),
            (Names{"A-B-C.jpg", "Photo0042.jpg", "Photo0043.jpg", "XX.png", "same.txt"}));
  EXPECT_EQ(result.exitCode, 0);
}

TEST(RenamePass, ComparesNamesExactlySoACaseChangeCounts) {
  ScratchFolder folder;
  createFiles(folder.path, {"IMG.JPG", "x.JPG"});
  // RegEx 1 gives both names back unchanged, so the later ones are tried; RegEx 3 changes case only.
  const ProgramResult result =
      runRename(folder.path, {"-r0iimg|x", "-r0o$&", "-r1ix", "-r1oy", "-r2iIMG", "-r2oimg"});
  const std::string dir = folder.path.string();
  EXPECT_EQ(fileBlocks(result.output), (Names{"Progressing " + dir, dir + "/IMG.JPG > RegEx 3 > img.JPG",
                                              dir + "/x.JPG > RegEx 2 > y.JPG"}));
  EXPECT_EQ(namesBelow(folder.path), (Names{"img.JPG", "y.JPG"}));
}

TEST(RenamePass, SkipsAFileWhoseTargetExistsAndTriesNoLaterPattern) {
  ScratchFolder folder;
  createFiles(folder.path, {"IMG_1.JPG", "Photo1.jpg"});
  const ProgramResult result = runRename(folder.path, kPhotoPatterns);
  const std::string dir = folder.path.string();
  EXPECT_EQ(passLines(result.output),
            (Names{"Progressing " + dir, dir + "/IMG_1.JPG > RegEx 1 > Photo1.jpg",
                   "Skipped file: target already exists"}));
  EXPECT_EQ(namesBelow(folder.path), (Names{"IMG_1.JPG", "Photo1.jpg"}));
  EXPECT_EQ(result.exitCode, 0);
}

TEST(RenamePass, WithSubfoldersRenamesEachFileInItsOwnFolderAndShowsItsFullPath) {
  ScratchFolder folder;
  createFiles(folder.path, {"IMG_1.JPG", "a/IMG_2.JPG", "a/b/c/IMG_3.JPG"});
  const std::string dir = folder.path.string();

  const ProgramResult topOnly = runRename(folder.path, kPhotoPatterns);
  EXPECT_EQ(fileBlocks(topOnly.output),
            (Names{"Progressing " + dir, dir + "/IMG_1.JPG > RegEx 1 > Photo1.jpg"}));

  const ProgramResult all = runRename(folder.path, {"-s", "-r0iIMG_([0-9]+).JPG", "-r0oPhoto$1.jpg"});
  EXPECT_EQ(fileBlocks(all.output),
            (Names{"Progressing " + dir, dir + "/a/IMG_2.JPG > RegEx 1 > Photo2.jpg",
                   dir + "/a/b/c/IMG_3.JPG > RegEx 1 > Photo3.jpg"}));
  EXPECT_EQ(namesBelow(folder.path),
            (Names{"Photo1.jpg", "a", "a/Photo2.jpg", "a/b", "a/b/c", "a/b/c/Photo3.jpg"}));
}

TEST(RenamePass, OutputOnlyWritesTheLinesAndMovesNothing) {
  ScratchFolder folder;
  createFiles(folder.path, {"IMG_1.JPG", "IMG_2.JPG", "Photo2.jpg"});
  std::vector<std::string> arguments = kPhotoPatterns;
  arguments.push_back("-o");
  const ProgramResult result = runRename(folder.path, arguments);
  const std::string dir = folder.path.string();
  EXPECT_EQ(fileBlocks(result.output),
            (Names{"Progressing " + dir, dir + "/IMG_1.JPG > RegEx 1 > Photo1.jpg",
                   dir + "/IMG_2.JPG > RegEx 1 > Photo2.jpg\nSkipped file: target already exists"}));
  EXPECT_EQ(namesBelow(folder.path), (Names{"IMG_1.JPG", "IMG_2.JPG", "Photo2.jpg"}));
}

TEST(RenamePass, ARelativeFolderIsShownAsTypedAndItsFilesByAbsolutePath) {
  ScratchFolder folder;
  createFiles(folder.path, {"Photos/IMG_1.JPG"});
  ProgramRun run;
  run.workingDirectory = folder.path;
  run.arguments = {"-p", "-i./Photos//", "-r0iIMG_([0-9]+).JPG", "-r0oPhoto$1.jpg"};
  const ProgramResult result = runProgram(run);
  EXPECT_EQ(passLines(result.output),
            (Names{"Progressing ./Photos//",
                   (folder.path / "Photos").string() + "/IMG_1.JPG > RegEx 1 > Photo1.jpg"}));
  EXPECT_EQ(namesBelow(folder.path), (Names{"Photos", "Photos/Photo1.jpg"}));
}

TEST(RenamePass, AnEmptyFolderWritesOnlyTheProgressingLine) {
  ScratchFolder folder;
  const ProgramResult result = runRename(folder.path, kPhotoPatterns);
  EXPECT_EQ(passLines(result.output), (Names{"Progressing " + folder.path.string()}));
  EXPECT_EQ(result.exitCode, 0);
}

}  // namespace
}  // namespace tolbrisk::e2e
