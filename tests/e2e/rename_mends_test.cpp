// The renaming pass where it goes beyond the plain rules: invalid patterns, targets taken
// during the pass, a preview that tells what a real run does, names that are no plain file
// names, folders it cannot read, odd bytes in names, links, and volumes that ignore case.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include "fuse_volume.h"
#include "rename_run.h"

namespace tolbrisk::e2e {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

TEST(RenameMends, PairsWithAnAbsentEntryAreNamedOnceAndNotApplied) {
  ScratchFolder folder;
  createFiles(folder.path, {"a_b"});
  // RegEx 2 has no input, RegEx 3 no output, RegEx 4 an output the table never grew to.
  const ProgramResult result =
      runRename(folder.path, {"-r0i_", "-r0o-", "-r1o+", "-r2ia", "-r3ib", "-r4ix"});
  const std::string dir = folder.path.string();
  EXPECT_EQ(
      passLines(result.output),
      (Names{"Progressing " + dir,
             "Not applied, as its input or output pattern is missing: RegEx 2, RegEx 3, RegEx 4, RegEx 5",
             dir + "/a_b > RegEx 1 > a-b"}));
  EXPECT_EQ(result.exitCode, 0);
}

std::string repeated(const std::string& text, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += text;
  return all;
}

// Trees where a target is taken or freed by the pass itself: the second of two files with the
// same new name meets a target that did not exist when the folder was listed.
struct TrickyTree {
  const char* what;
  Names files;
  std::vector<std::string> patterns;
};

const TrickyTree kTrickyTrees[] = {
    {"two files, one new name",
     {"IMG_1.JPG", "img_1.jpg", "IMG_01.JPG"},
     {"-r0iIMG_0*([0-9]+).JPG", "-r0oPhoto$1.jpg"}},
    {"a chain where each file takes the name the one before vacates",
     {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt", "6.txt"},
     {"-r0i^1", "-r0o0", "-r1i^2", "-r1o1", "-r2i^3", "-r2o2", "-r3i^4", "-r3o3", "-r4i^5", "-r4o4",
      "-r5i^6", "-r5o5"}},
    {"a swap, a folder and a link in the way",
     {"a", "b", "c", "sub/x"},
     {"-r0i^a$", "-r0ob", "-r1i^b$", "-r1oa", "-r2i^c$", "-r2osub"}},
    {"a change of letter case", {"IMG.JPG", "x"}, {"-r0iimg", "-r0oimg"}},
    // 131 units but 261 bytes; and one built past the longest name there is.
    {"new names too long for the system",
     {"a_1", "b_2"},
     {"-r0ia_", "-r0o" + repeated("\xc3\xa9", 130), "-r1ib_", "-r1o" + std::string(255, 'y')}},
    // Apart in "\xc3$1\xa9", each byte is an escaped byte of its own; side by side in the new
    // name they are the bytes of the character that "\xc3\xa9" writes.
    {"two new names that are the same bytes",
     {"x", "y"},
     {"-r0i^x$", "-r0o\xc3\xa9", "-r1i^y()$", "-r1o\xc3$1\xa9"}},
    // The preview finds a file's new name before it finishes the file ahead: each file's lines
    // still come together, in listing order, whatever kind they are.
    {"lines of every kind, file after file",
     {"a1", "b2", "c3", "d4", "e5", "f6", "taken"},
     {"-r0i^a", "-r0ox/", "-r1i^b", "-r1o" + std::string(300, 'y'), "-r2i^c3$", "-r2otaken", "-r3i^d",
      "-r3o.", "-r4i^e", "-r4oE", "-r5i^f6$", "-r5otaken"}},
};

class PreviewOfTrickyTree : public ::testing::TestWithParam<TrickyTree> {};

TEST_P(PreviewOfTrickyTree, WritesTheLinesOfTheRealRun) {
  const TrickyTree& tree = GetParam();
  ScratchFolder folder;
  createFiles(folder.path, tree.files);
  const Names before = namesBelow(folder.path);
  std::vector<std::string> previewArguments = tree.patterns;
  previewArguments.push_back("-o");
  const ProgramResult preview = runRename(folder.path, previewArguments);
  EXPECT_EQ(namesBelow(folder.path), before);
  const ProgramResult real = runRename(folder.path, tree.patterns);
  EXPECT_EQ(passLines(preview.output), passLines(real.output)) << tree.what;
  EXPECT_NE(passLines(real.output).size(), 1u) << "the tree renames something";
}

INSTANTIATE_TEST_SUITE_P(Trees, PreviewOfTrickyTree, ::testing::ValuesIn(kTrickyTrees));

TEST(RenameMends, TheSecondFileForOneNewNameIsSkippedAndOverwritesNothing) {
  ScratchFolder folder;
  createFiles(folder.path, {"IMG_1.JPG", "img_1.jpg"});
  const ProgramResult result = runRename(folder.path, {"-r0iIMG_([0-9]+).JPG", "-r0oPhoto$1.jpg"});
  const Names blocks = fileBlocks(result.output);
  ASSERT_EQ(blocks.size(), 3u) << result.output;
  const std::string skipped = "\nSkipped file: target already exists";
  EXPECT_NE(blocks[1].ends_with(skipped), blocks[2].ends_with(skipped)) << result.output;
  const Names names = namesBelow(folder.path);
  ASSERT_EQ(names.size(), 2u);
  EXPECT_TRUE(names == (Names{"IMG_1.JPG", "Photo1.jpg"}) || names == (Names{"Photo1.jpg", "img_1.jpg"}));
  const std::string survivor = names[0] == "Photo1.jpg" ? names[1] : names[0];
  EXPECT_NE(testing::readFile(folder.path / "Photo1.jpg"), testing::readFile(folder.path / survivor));
}

TEST(RenameMends, ANewNameThatIsNoPlainFileNameMovesNothing) {
  ScratchFolder folder;
  createFiles(folder.path, {"a_b", "dots", "empty", "sub/keep"});
  const ProgramResult result =
      runRename(folder.path, {"-r0i_", "-r0o/", "-r1i^dots$", "-r1o..", "-r2i^empty$", "-r2o"});
  const std::string dir = folder.path.string();
  EXPECT_EQ(fileBlocks(result.output),
            (Names{"Progressing " + dir,
                   dir + "/a_b > RegEx 1 > a/b\nNot renamed: " + dir +
                       "/a_b: the new name holds a path separator",
                   dir + "/dots > RegEx 2 > ..\nNot renamed: " + dir +
                       "/dots: the new name names a folder, not a file",
                   dir + "/empty > RegEx 3 > \nNot renamed: " + dir + "/empty: the new name is empty"}));
  EXPECT_EQ(namesBelow(folder.path), (Names{"a_b", "dots", "empty", "sub", "sub/keep"}));
}

// What Windows programs could not open is a name like any other here.
TEST(RenameMends, NamesWindowsRefusesAreRenamedOnLinux) {
  ScratchFolder folder;
  createFiles(folder.path, {"dot", "device", "colon"});
  const ProgramResult result =
      runRename(folder.path, {"-r0i^dot$", "-r0ox.", "-r1i^device$", "-r1oNUL.txt", "-r2io", "-r2o:"});
  EXPECT_EQ(namesBelow(folder.path), (Names{"NUL.txt", "c:l:n", "x."})) << result.output;
}

// Runs tolbrisk -p -i<folder> -s as the unprivileged user nobody, to whom folder is opened here;
// the folders below keep the rights the test gave them.
ProgramResult renameAsNobody(const fs::path& folder, const std::vector<std::string>& patterns) {
  fs::permissions(folder, fs::perms::all);
  ProgramRun run;
  run.program = "/usr/bin/setpriv";
  run.arguments = {"--reuid=65534",
                   "--regid=65534",
                   "--clear-groups",
                   tolbriskPath(),
                   "-p",
                   "-i" + folder.string(),
                   "-s"};
  run.arguments.insert(run.arguments.end(), patterns.begin(), patterns.end());
  return runProgram(run);
}

bool canRunAsNobody() {
  return geteuid() == 0 && access("/usr/bin/setpriv", X_OK) == 0;
}

TEST(RenameMends, AFailedMoveGivesTheSystemsReasonAndThePassGoesOn) {
  if (!canRunAsNobody()) GTEST_SKIP() << "needs root and setpriv to run tolbrisk as an unprivileged user";
  ScratchFolder folder;
  createFiles(folder.path, {"fixed/a_1", "open/b_2"});
  fs::permissions(folder.path / "open", fs::perms::all);
  fs::permissions(folder.path / "fixed", fs::perms::owner_all | fs::perms::group_read |
                                             fs::perms::group_exec | fs::perms::others_read |
                                             fs::perms::others_exec);
  const ProgramResult result = renameAsNobody(folder.path, {"-r0i_", "-r0o-"});
  const std::string dir = folder.path.string();
  EXPECT_EQ(fileBlocks(result.output), (Names{"Progressing " + dir,
                                              dir + "/fixed/a_1 > RegEx 1 > a-1\nCould not rename " + dir +
                                                  "/fixed/a_1 to a-1: Permission denied",
                                              dir + "/open/b_2 > RegEx 1 > b-2"}));
  EXPECT_EQ(namesBelow(folder.path), (Names{"fixed", "fixed/a_1", "open", "open/b-2"}));
  EXPECT_EQ(result.exitCode, 0);
}

TEST(RenameMends, ANewNameIsBuiltNoLongerThanAnyNameOnDiskAndShownCut) {
  ScratchFolder folder;
  createFiles(folder.path, {"a_1", "b_2"});
  // Without the cut, each of the two matches would add 100,000 units. 255 units end
  // inside the 128th camera, which is left out.
  const ProgramResult result = runRename(folder.path, {"-r0i[a1]", "-r0o" + std::string(100'000, 'x'),
                                                       "-r1ib_", "-r1o" + repeated("\U0001F4F7", 200)});
  const std::string dir = folder.path.string();
  const auto blockOf = [&](const std::string& file, int k, const std::string& shown) {
    return dir + "/" + file + " > RegEx " + std::to_string(k) + " > " + shown + "\nCould not rename " +
           dir + "/" + file + " to " + shown + ": File name too long";
  };
  EXPECT_EQ(fileBlocks(result.output),
            (Names{"Progressing " + dir, blockOf("a_1", 1, std::string(255, 'x') + "..."),
                   blockOf("b_2", 2, repeated("\U0001F4F7", 127) + "...")}));
  EXPECT_EQ(namesBelow(folder.path), (Names{"a_1", "b_2"}));
}

TEST(RenameMends, AFolderItCannotReadIsReportedAndTheRestIsDone) {
  if (!canRunAsNobody()) GTEST_SKIP() << "needs root and setpriv to run tolbrisk as an unprivileged user";
  ScratchFolder folder;
  createFiles(folder.path, {"locked/IMG_1.JPG", "open/IMG_2.JPG"});
  fs::permissions(folder.path / "open", fs::perms::all);
  fs::permissions(folder.path / "locked", fs::perms::none);
  const ProgramResult result = renameAsNobody(folder.path, {"-r0iIMG_([0-9]+).JPG", "-r0oPhoto$1.jpg"});
  const std::string dir = folder.path.string();
  EXPECT_EQ(passLines(result.output),
            (Names{"Progressing " + dir, "Could not list folder " + dir + "/locked: Permission denied",
                   dir + "/open/IMG_2.JPG > RegEx 1 > Photo2.jpg"}));
  EXPECT_TRUE(fs::exists(folder.path / "open" / "Photo2.jpg"));
  EXPECT_EQ(result.exitCode, 0);
}

TEST(RenameMends, NamesThatAreNotUtf8SurviveByteForByte) {
  ScratchFolder folder;
  const std::string odd = "caf\xc3\xa9\xff_1.jpg";
  createFiles(folder.path, {odd});
  const ProgramResult result = runRename(folder.path, {"-r0i_", "-r0o-"});
  const std::string renamed = "caf\xc3\xa9\xff-1.jpg";
  EXPECT_EQ(passLines(result.output), (Names{"Progressing " + folder.path.string(),
                                             (folder.path / odd).string() + " > RegEx 1 > " + renamed}));
  EXPECT_EQ(namesBelow(folder.path), (Names{renamed}));
}

// A backreference keeps memoization out: the step budget is what ends this search.
TEST(RenameMends, AMatchThatRunsOutOfStepsLeavesTheFileAloneAndThePassGoesOn) {
  ScratchFolder folder;
  const std::string hard = std::string(40, 'a') + "!";
  createFiles(folder.path, {hard, "b_1"});
  const ProgramResult result = runRename(folder.path, {"-r0i^(a+)+\\1$", "-r0ox", "-r1i_", "-r1o-"});
  const std::string dir = folder.path.string();
  EXPECT_EQ(fileBlocks(result.output),
            (Names{"Progressing " + dir, dir + "/b_1 > RegEx 2 > b-1",
                   "RegEx 1 took too long on " + dir + "/" + hard + "; the file is left alone"}));
  EXPECT_EQ(namesBelow(folder.path), (Names{hard, "b-1"}));
  EXPECT_EQ(result.exitCode, 0);
}

TEST(RenameMends, LinksAreRenamedThemselvesAndFolderLinksNotFollowed) {
  ScratchFolder folder;
  ScratchFolder elsewhere;
  createFiles(elsewhere.path, {"target_1", "inside/x_2"});
  createFiles(folder.path, {"sub/y_3"});
  fs::create_symlink(elsewhere.path / "target_1", folder.path / "link_1");
  fs::create_symlink(elsewhere.path / "inside", folder.path / "folder_link");
  fs::create_symlink(folder.path, folder.path / "sub" / "loop_back");
  const ProgramResult result = runRename(folder.path, {"-s", "-r0i_", "-r0o-"});
  const std::string dir = folder.path.string();
  EXPECT_EQ(fileBlocks(result.output), (Names{"Progressing " + dir, dir + "/link_1 > RegEx 1 > link-1",
                                              dir + "/sub/y_3 > RegEx 1 > y-3"}));
  EXPECT_EQ(fs::read_symlink(folder.path / "link-1"), elsewhere.path / "target_1");
  EXPECT_EQ(namesBelow(elsewhere.path), (Names{"inside", "inside/x_2", "target_1"}));
}

// link/.. is where the system takes it, the parent of the link's target: those files are renamed,
// named by the full path that leads to them, and the files beside the link stay.
TEST(RenameMends, AFolderThroughALinkIsTheOneTheSystemFinds) {
  ScratchFolder folder;
  ScratchFolder elsewhere;
  createFiles(elsewhere.path, {"inner/x_1", "y_2"});
  createFiles(folder.path, {"z_3"});
  fs::create_symlink(elsewhere.path / "inner", folder.path / "link");
  ProgramRun run;
  run.arguments = {"-p", "-ilink/..", "-r0i_", "-r0o-"};
  run.workingDirectory = folder.path;
  const ProgramResult result = runProgram(run);
  const std::string real = fs::canonical(elsewhere.path).string();
  EXPECT_EQ(fileBlocks(result.output), (Names{"Progressing link/..", real + "/y_2 > RegEx 1 > y-2"}));
  EXPECT_EQ(namesBelow(elsewhere.path), (Names{"inner", "inner/x_1", "y-2"}));
  EXPECT_TRUE(fs::exists(folder.path / "z_3"));
}

// Output that goes nowhere must not cut the pass short, and the run must not end as a success.
TEST(RenameMends, AClosedOrFullOutputLeavesThePassWholeAndEndsWithOne) {
  const struct {
    const char* what;
    const char* script;
  } cases[] = {
      {"a pipe whose reader quits", "\"$0\" \"$@\" | head -1 >/dev/null; exit ${PIPESTATUS[0]}"},
      {"a full disk", "exec \"$0\" \"$@\" >/dev/full"},
  };
  for (const auto& c : cases) {
    ScratchFolder folder;
    // Far more lines than a pipe holds, so that most are written after the reader has gone.
    Names files;
    for (int i = 0; i < 500; ++i)
      files.push_back("IMG_" + std::to_string(i) + std::string(200, 'x') + ".JPG");
    createFiles(folder.path, files);
    ProgramRun run;
    run.program = "/bin/bash";
    run.arguments = {"-c",      c.script,   tolbriskPath(), "-p", "-i" + folder.path.string(),
                     "-r0iIMG", "-r0oPhoto"};
    const ProgramResult result = runProgram(run);
    EXPECT_EQ(result.exitCode, 1) << c.what;
    const Names left = namesBelow(folder.path);
    EXPECT_EQ(std::count_if(left.begin(), left.end(),
                            [](const std::string& name) { return name.starts_with("Photo_"); }),
              500)
        << c.what;
  }
}

// A name must not send the terminal commands; a log must still name the file byte for byte.
TEST(RenameMends, ControlCharactersOfNamesAreSpelledOutOnATerminalAndKeptWhenRedirected) {
  ScratchFolder folder;
  const std::string name = "x\x1b[31mred\x7f_1";
  createFiles(folder.path, {name});
  const std::string dir = folder.path.string();
  ProgramRun preview;
  preview.arguments = {"-p", "-o", "-i" + dir, "-r0i_", "-r0o-"};
  const ProgramResult onTerminal = runOnTerminal(preview);
  EXPECT_NE(onTerminal.output.find("\n" + dir + "/x\\x1B[31mred\\x7F_1 > RegEx 1 > x\\x1B[31mred\\x7F-1\n"),
            std::string::npos)
      << onTerminal.output;
  EXPECT_EQ(onTerminal.output.find('\x1b'), std::string::npos);

  const ProgramResult redirected = runRename(folder.path, {"-r0i_", "-r0o-"});
  EXPECT_EQ(passLines(redirected.output),
            (Names{"Progressing " + dir, dir + "/" + name + " > RegEx 1 > x\x1b[31mred\x7f-1"}));
  EXPECT_EQ(namesBelow(folder.path), (Names{"x\x1b[31mred\x7f-1"}));
}

struct PreviewAndRun {
  ProgramResult preview;
  ProgramResult real;
};

// The pass with -o, then for real, on the same folder.
PreviewAndRun previewThenRun(const fs::path& folder, std::vector<std::string> patterns) {
  std::vector<std::string> previewArguments = patterns;
  previewArguments.push_back("-o");
  ProgramResult preview = runRename(folder, previewArguments);
  return {std::move(preview), runRename(folder, patterns)};
}

TEST(RenameMends, AHardLinkIsFinishedOnlyWhereAStoppedRunCanLeaveOne) {
  // Where there is no atomic move that refuses to replace, a move is a link and an unlink; a run
  // stopped between them leaves the file under both names. Where the rename itself refuses to
  // replace, no run leaves such a link: a second name there is the user's own, and kept.
  testing::BindfsVolume bindfs;
  ScratchFolder plain;
  struct Case {
    fs::path folder;
    Names lines;
    Names names;
  };
  std::vector<Case> cases = {{plain.path,
                              {"/IMG_1.JPG > RegEx 1 > Photo1.jpg\nSkipped file: target already exists",
                               "/IMG_2.JPG > RegEx 1 > Photo2.jpg\nSkipped file: target already exists"},
                              {"IMG_1.JPG", "IMG_2.JPG", "Photo1.jpg", "Photo2.jpg"}}};
  if (bindfs.skipReason.empty()) {
    cases.push_back({bindfs.path,
                     {"/IMG_1.JPG > RegEx 1 > Photo1.jpg",
                      "/IMG_2.JPG > RegEx 1 > Photo2.jpg\nSkipped file: target already exists"},
                     {"IMG_2.JPG", "Photo1.jpg", "Photo2.jpg"}});
  }
  for (const Case& c : cases) {
    createFiles(c.folder, {"IMG_1.JPG", "IMG_2.JPG", "Photo2.jpg"});
    fs::create_hard_link(c.folder / "IMG_1.JPG", c.folder / "Photo1.jpg");
    const ProgramResult result = runRename(c.folder, {"-r0iIMG_([0-9]+).JPG", "-r0oPhoto$1.jpg"});
    const std::string dir = c.folder.string();
    EXPECT_EQ(fileBlocks(result.output), (Names{"Progressing " + dir, dir + c.lines[0], dir + c.lines[1]}));
    EXPECT_EQ(namesBelow(c.folder), c.names);
    EXPECT_EQ(testing::readFile(c.folder / "Photo1.jpg"), "IMG_1.JPG");
    EXPECT_EQ(testing::readFile(c.folder / "Photo2.jpg"), "Photo2.jpg");
  }
  if (!bindfs.skipReason.empty()) {
    GTEST_SKIP() << "tried on a plain folder only, no bindfs mount: " << bindfs.skipReason;
  }
}

TEST(RenameMends, ANameLeftBetweenTheTwoStepsOfACaseOnlyRenameGetsTheNameItHolds) {
  ScratchFolder folder;
  createFiles(folder.path, {".tolbrisk-1-IMG_1.JPG.tmp", ".tolbrisk-2~IMG_2.tmp", "IMG_3.JPG"});
  const std::vector<std::string> patterns = {"-r0iIMG", "-r0oimg"};
  const auto [preview, real] = previewThenRun(folder.path, patterns);
  const std::string dir = folder.path.string();
  EXPECT_EQ(fileBlocks(real.output),
            (Names{"Progressing " + dir, dir + "/IMG_3.JPG > RegEx 1 > img_3.JPG",
                   "Finished the rename a stopped run began: " + dir + "/.tolbrisk-1-IMG_1.JPG.tmp to IMG_1.JPG",
                   "Left by a stopped run: " + dir +
                       "/.tolbrisk-2~IMG_2.tmp; its new name begins with IMG_2, so it is left as it is"}))
      << real.output;
  EXPECT_EQ(passLines(real.output).back(), dir + "/IMG_3.JPG > RegEx 1 > img_3.JPG") << "settled first";
  EXPECT_EQ(passLines(preview.output), passLines(real.output));
  EXPECT_EQ(namesBelow(folder.path), (Names{".tolbrisk-2~IMG_2.tmp", "IMG_1.JPG", "img_3.JPG"}));
}

class OnCaseInsensitiveVolume : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!volume.skipReason.empty()) GTEST_SKIP() << "no exFAT volume: " << volume.skipReason;
  }
  testing::ExfatVolume volume;
};

TEST_F(OnCaseInsensitiveVolume, ACaseOnlyRenameIsMadeAndACaseClashIsSkipped) {
  // ſ and S are two names here, whose letter case Unicode maps alike but the volume does not.
  createFiles(volume.path, {"ſ", "S", "IMG_1.JPG", "a.txt", "B.txt"});
  const std::vector<std::string> patterns = {"-r0iIMG", "-r0oimg", "-r1i^B", "-r1oA", "-r2i^ſ$", "-r2os"};
  const auto [preview, real] = previewThenRun(volume.path, patterns);
  const std::string dir = volume.path.string();
  EXPECT_EQ(
      fileBlocks(real.output),
      (Names{"Progressing " + dir, dir + "/B.txt > RegEx 2 > A.txt\nSkipped file: target already exists",
             dir + "/IMG_1.JPG > RegEx 1 > img_1.JPG",
             dir + "/ſ > RegEx 3 > s\nSkipped file: target already exists"}));
  EXPECT_EQ(passLines(preview.output), passLines(real.output));
  EXPECT_EQ(namesBelow(volume.path), (Names{"B.txt", "S", "a.txt", "img_1.JPG", "ſ"}));
  EXPECT_EQ(testing::readFile(volume.path / "img_1.JPG"), "IMG_1.JPG");
}

}  // namespace
}  // namespace tolbrisk::e2e
