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

// The caret under a pattern's fault: on a terminal in the columns the terminal gives what is
// shown (CJK two, a combining accent none, a tab spelled out as \x09), redirected in UTF-16
// units as the offset counts them.
TEST(RenameMends, APatternErrorIsFollowedByThePatternAndACaretUnderItsPlace) {
  ScratchFolder folder;
  const std::string pattern = "\u5199\u771Fe\u0301\t(\\d+";  // 9 units, the fault at its end
  const std::string message = "RegEx 1 is not a valid regular expression: Invalid pattern '" + pattern +
                              "' at offset 9: not enough )'s";
  ProgramRun run;
  run.arguments = {"-p",    "-i" + folder.path.string(), "-r0i" + pattern, "-r0ox",
                   "-r1ia", "-r1o$99999999999"};
  const ProgramResult onTerminal = runOnTerminal(run);
  EXPECT_NE(onTerminal.output.find(
                message + "\n    \u5199\u771Fe\u0301\\x09(\\d+\n" + std::string(4 + 13, ' ') +
                "^\nRegEx 2 is not a valid replacement pattern: Invalid pattern '$99999999999' at "
                "offset 11: number larger than 2147483647\n    $99999999999\n" +
                std::string(4 + 11, ' ') + "^\n"),
            std::string::npos)
      << onTerminal.output;
  const ProgramResult redirected = runProgram(run);
  EXPECT_NE(redirected.output.find(message + "\n    " + pattern + "\n" + std::string(4 + 9, ' ') + "^\n"),
            std::string::npos)
      << redirected.output;
  EXPECT_EQ(redirected.exitCode, 1);
}

// A piece is the user's text, and may hold what a terminal takes as a command.
TEST(RenameMends, APiecePassedOverIsSpelledOutOnATerminalAndKeptRedirected) {
  ProgramRun run;
  run.arguments = {"-p", "-\x1b[31mred"};
  EXPECT_NE(runOnTerminal(run).output.find("Passed over '-\\x1B[31mred': not an option\n"),
            std::string::npos);
  EXPECT_NE(runProgram(run).output.find("Passed over '-\x1b[31mred': not an option\n"), std::string::npos);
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
    // A folder's files come before its folders, and each folder after everything inside it:
    // e's file vacates "e" for the folder e_, a_b finds "ab" taken by a file, r_s is renamed
    // after its own file and before p_q.
    {"folders with their files, deepest first, taking and freeing names",
     {"ab", "a_b/f", "e", "e_/x", "p_q/r_s/t_u"},
     {"-s", "-d", "-r0i^e$", "-r0of", "-r1i_", "-r1o"}},
    {"lines of every kind, file after file",
     {"a1", "b2", "c3", "d4", "e5", "f6", "taken"},
     {"-r0i^a", "-r0ox/", "-r1i^b", "-r1o" + std::string(300, 'y'), "-r2i^c3$", "-r2otaken", "-r3i^d",
      "-r3o.", "-r4i^e", "-r4oE", "-r5i^f6$", "-r5otaken"}},
    // A counter moves on for a file whose target is taken, in the preview as in the real run.
    {"counters, case and the folder's name, with names taken on the way",
     {"IMG_3.JPG", "img_1.jpg", "IMG_2.JPG", "2.jpg", "1_x.JPG", "x.Png"},
     {"-x", "-r0i^IMG_\\d", "-r0o${:n}", "-r1i^(\\d)_(.*)$", "-r1o\\U$2\\E$1${:f}", "-r2i\\.\\w+$",
      "-r2o\\L$0"}},
    {"files in an order, each wanting a name the one before took",
     {"a.txt", "bb.txt", "ccc.txt", "dd.txt"},
     {"-nsize,desc", "-r0i^\\w+", "-r0osame"}},
    {"files in name order from last to first, numbered by a counter that counts down",
     {"a1", "a10", "A2", "b"},
     {"-x", "-n,desc", "-r0i^a", "-r0o${:n:9-3}_"}},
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

// Five names that each spend the whole budget: after the third the pair gets a hundredth of
// it, says so once, and leaves the other two alone as before, at a hundredth of the cost.
TEST(RenameMends, APairOutOfTimeOnThreeFilesInARowGetsLessTimeAndSaysSoOnce) {
  ScratchFolder folder;
  Names hopeless;
  for (char k = '1'; k <= '5'; ++k) hopeless.push_back(std::string(30, 'a') + k);
  createFiles(folder.path, hopeless);
  const ProgramResult result = runRename(folder.path, {"-r0i^(?:(a+)+\\1!)$", "-r0ox"});
  const Names lines = passLines(result.output);
  ASSERT_EQ(lines.size(), 7u) << result.output;
  for (const size_t i : {1, 2, 3, 5, 6})
    EXPECT_TRUE(lines[i].starts_with("RegEx 1 took too long on ")) << lines[i];
  EXPECT_EQ(lines[4],
            "RegEx 1 ran out of time on 3 files in a row; from here on it is given a hundredth of "
            "that time on each file");
  EXPECT_EQ(namesBelow(folder.path), hopeless);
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

// Every line names a path that is there when its move is made: the files and folders inside a
// folder first, the folder itself last, in its parent, and never the -i folder.
TEST(RenameMends, WithSAndDEachFolderIsRenamedAfterWhatIsInsideIt) {
  ScratchFolder folder;
  createFiles(folder.path, {"a_1/f_2", "a_1/b_3/f_4"});
  const ProgramResult result = runRename(folder.path / "a_1", {"-s", "-d", "-r0i_", "-r0o-"});
  const std::string dir = (folder.path / "a_1").string();
  EXPECT_EQ(passLines(result.output), (Names{"Progressing " + dir, dir + "/b_3/f_4 > RegEx 1 > f-4",
                                             dir + "/f_2 > RegEx 1 > f-2", dir + "/b_3 > RegEx 1 > b-3"}));
  EXPECT_EQ(namesBelow(folder.path), (Names{"a_1", "a_1/b-3", "a_1/b-3/f-4", "a_1/f-2"}));
}

// Deeper than the handles the pass keeps open, so that folders are opened again by name from
// the ones above them: none of them has been renamed yet when that is done.
TEST(RenameMends, WithSAndDATreeDeeperThanTheHeldHandlesIsRenamedWhole) {
  ScratchFolder folder;
  std::string path;
  Names renamed;
  for (int depth = 0; depth < 100; ++depth) {
    path += (depth == 0 ? "" : "/") + std::string("d_") + std::to_string(depth);
    renamed.push_back((renamed.empty() ? "" : renamed.back() + "/") + "d-" + std::to_string(depth));
  }
  createFiles(folder.path, {path + "/f"});
  renamed.push_back(renamed.back() + "/f");
  const ProgramResult result = runRename(folder.path, {"-s", "-d", "-r0i_", "-r0o-"});
  EXPECT_EQ(passLines(result.output).size(), 101u) << result.output;
  EXPECT_EQ(namesBelow(folder.path), renamed);
}

// A link to a folder is renamed itself under -d, as a link to a file always is; what it points
// to is never entered or renamed.
TEST(RenameMends, WithDAFolderLinkIsRenamedItselfAndItsTargetLeftAlone) {
  ScratchFolder folder;
  ScratchFolder elsewhere;
  createFiles(elsewhere.path, {"inside_1/x_2"});
  fs::create_symlink(elsewhere.path / "inside_1", folder.path / "link_1");
  const ProgramResult result = runRename(folder.path, {"-s", "-do", "-r0i_", "-r0o-"});
  const std::string dir = folder.path.string();
  EXPECT_EQ(passLines(result.output), (Names{"Progressing " + dir, dir + "/link_1 > RegEx 1 > link-1"}));
  EXPECT_EQ(fs::read_symlink(folder.path / "link-1"), elsewhere.path / "inside_1");
  EXPECT_EQ(namesBelow(elsewhere.path), (Names{"inside_1", "inside_1/x_2"}));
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

TEST_F(OnCaseInsensitiveVolume, WithDAFolderTakesACaseOnlyRenameAndMeetsACaseClash) {
  createFiles(volume.path, {"DIR/f", "B/g", "a"});
  const std::vector<std::string> patterns = {"-d", "-r0iDIR", "-r0odir", "-r1i^B$", "-r1oA"};
  const auto [preview, real] = previewThenRun(volume.path, patterns);
  const std::string dir = volume.path.string();
  EXPECT_EQ(fileBlocks(real.output),
            (Names{"Progressing " + dir, dir + "/B > RegEx 2 > A\nSkipped file: target already exists",
                   dir + "/DIR > RegEx 1 > dir"}));
  EXPECT_EQ(passLines(preview.output), passLines(real.output));
  EXPECT_EQ(namesBelow(volume.path), (Names{"B", "B/g", "a", "dir", "dir/f"}));
}

}  // namespace
}  // namespace tolbrisk::e2e
