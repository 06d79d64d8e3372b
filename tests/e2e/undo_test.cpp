// Runs made and then undone from their saved output, on real folders: the undo must put back
// exactly the moves the output records, whatever shell saved it and however the run ended.
#include <gtest/gtest.h>
#include <signal.h>

#include <map>
#include <sstream>

#include "rename_run.h"
#include "tolbrisk/platform/text_encoding.h"

namespace tolbrisk::e2e {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kJpgLower = {"-r0i\\.JPG$", "-r0o.jpg"};

ProgramResult runUndo(const fs::path& log, std::vector<std::string> arguments = {}) {
  ProgramRun run;
  run.arguments = {"-p"};
  run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
  run.arguments.push_back("-u" + log.string());
  return runProgram(run);
}

// The lines of an output after its banner and acknowledgements, from the first that names a
// file or says why one was left alone.
std::vector<std::string> linesOf(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream stream(output);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

bool holds(const std::string& output, const std::string& line) {
  const std::vector<std::string> lines = linesOf(output);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A run's output as PowerShell 5.1's > saves it: UTF-16 LE after a byte-order mark, CR LF.
std::string asPowerShellSavesIt(const std::string& output) {
  std::string withCrLf;
  for (const char c : output) withCrLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : decodeUtf8Lossless(withCrLf)) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

std::string asCmdSavesIt(const std::string& output) {
  std::string withCrLf;
  for (const char c : output) withCrLf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return withCrLf;
}

TEST(Undo, PutsBackARunSavedByAnyShellAndAnUndoOfTheUndoRedoesIt) {
  const std::vector<std::string> names = {"IMG_1.JPG", "Фото_2.JPG",          "写真 📷.JPG", "taken.JPG",
                                          "taken.jpg", "x > RegEx 1 > y.JPG", "same.txt"};
  struct Saver {
    const char* what;
    std::string (*save)(const std::string&);
  };
  const Saver savers[] = {{"a POSIX shell", [](const std::string& o) { return o; }},
                          {"cmd", asCmdSavesIt},
                          {"PowerShell", asPowerShellSavesIt}};
  for (const Saver& saver : savers) {
    SCOPED_TRACE(saver.what);
    ScratchFolder work;
    const fs::path folder = work.path / "photos";
    createFiles(folder, names);
    const ProgramResult renamed = runRename(folder, kJpgLower);
    ASSERT_EQ(renamed.exitCode, 0) << renamed.output;
    writeFile(work.path / "rename.log", saver.save(renamed.output));

    const ProgramResult undone = runUndo(work.path / "rename.log", {"-t"});
    EXPECT_EQ(namesBelow(folder),
              std::vector<std::string>({"IMG_1.JPG", "same.txt", "taken.JPG", "taken.jpg",
                                        "x > RegEx 1 > y.JPG", "Фото_2.JPG", "写真 📷.JPG"}))
        << undone.output;
    EXPECT_TRUE(holds(undone.output,
                      "Tally: moved back 4, skipped (target exists) 0, lines left alone 0, failed 0"))
        << undone.output;
    EXPECT_TRUE(
        holds(undone.output, (folder / "x > RegEx 1 > y.jpg").string() + " > Undo > x > RegEx 1 > y.JPG"))
        << undone.output;
    EXPECT_EQ(undone.exitCode, 0);

    writeFile(work.path / "undo.log", saver.save(undone.output));
    const ProgramResult redone = runUndo(work.path / "undo.log");
    EXPECT_EQ(namesBelow(folder),
              std::vector<std::string>({"IMG_1.jpg", "same.txt", "taken.JPG", "taken.jpg",
                                        "x > RegEx 1 > y.jpg", "Фото_2.jpg", "写真 📷.jpg"}))
        << redone.output;
  }
}

TEST(Undo, GoesBackLastMoveFirstSoThatAChainComesOutRightAndASecondUndoMovesNothing) {
  ScratchFolder work;
  const fs::path folder = work.path / "docs";
  createFiles(folder, {"a.txt", "b.txt"});
  // Two runs saved into one file, as >> keeps them: b > c, then a > b.
  const ProgramResult first = runRename(folder, {"-r0i^b", "-r0oc"});
  const ProgramResult second = runRename(folder, {"-r0i^a", "-r0ob"});
  ASSERT_EQ(namesBelow(folder), std::vector<std::string>({"b.txt", "c.txt"}));
  writeFile(work.path / "rename.log", first.output + second.output);

  const ProgramResult preview = runUndo(work.path / "rename.log", {"-o"});
  EXPECT_EQ(namesBelow(folder), std::vector<std::string>({"b.txt", "c.txt"})) << preview.output;
  const std::vector<std::string> previewLines = linesOf(preview.output);
  const std::vector<std::string> expectedMoves = {(folder / "b.txt").string() + " > Undo > a.txt",
                                                  (folder / "c.txt").string() + " > Undo > b.txt"};
  EXPECT_EQ(std::vector<std::string>(previewLines.end() - 2, previewLines.end()), expectedMoves)
      << preview.output;

  const ProgramResult undone = runUndo(work.path / "rename.log");
  EXPECT_EQ(namesBelow(folder), std::vector<std::string>({"a.txt", "b.txt"})) << undone.output;
  const std::vector<std::string> undoLines = linesOf(undone.output);
  EXPECT_EQ(std::vector<std::string>(undoLines.end() - 2, undoLines.end()), expectedMoves);

  const ProgramResult again = runUndo(work.path / "rename.log", {"-t"});
  EXPECT_EQ(namesBelow(folder), std::vector<std::string>({"a.txt", "b.txt"})) << again.output;
  EXPECT_TRUE(
      holds(again.output, "Tally: moved back 0, skipped (target exists) 0, lines left alone 2, failed 0"))
      << again.output;
  EXPECT_EQ(again.exitCode, 2);
}

TEST(Undo, LeavesAloneALineThatSplitsMoreThanOneWayOrIsBrokenByALineBreakInAName) {
  ScratchFolder work;
  const fs::path folder = work.path / "p";
  createFiles(folder, {"two\nlines.JPG", "plain.JPG"});
  const ProgramResult renamed = runRename(folder, kJpgLower);
  ASSERT_EQ(namesBelow(folder), std::vector<std::string>({"plain.jpg", "two\nlines.jpg"}));
  // A record that reads two ways on disk now: both "b > RegEx 1 > c" and "c" are there.
  createFiles(folder, {"b > RegEx 1 > c", "c"});
  writeFile(work.path / "rename.log",
            renamed.output + (folder / "a > RegEx 1 > b > RegEx 1 > c").string() + "\n");

  const ProgramResult undone = runUndo(work.path / "rename.log");
  EXPECT_EQ(namesBelow(folder),
            std::vector<std::string>({"b > RegEx 1 > c", "c", "plain.JPG", "two\nlines.jpg"}))
      << undone.output;
  const std::vector<std::string> logLines = linesOf(renamed.output);
  const size_t broken =
      std::find(logLines.begin(), logLines.end(), (folder / "two").string()) - logLines.begin() + 1;
  EXPECT_TRUE(
      holds(undone.output, "Line " + std::to_string(broken) +
                               " left alone: it is not a whole renaming line (a name with a line break?)"))
      << undone.output;
  EXPECT_TRUE(holds(undone.output, "Line " + std::to_string(logLines.size() + 1) +
                                       " left alone: it can be read more than one way on disk now"))
      << undone.output;
}

struct EndedRun {
  const char* what;
  int signal;
};

class EndedRunUndo : public ::testing::TestWithParam<EndedRun> {};

// Slow names cost the pattern some milliseconds each (see the stopped run's test), so that the
// signal comes in the middle of the pass.
TEST_P(EndedRunUndo, PutsBackExactlyTheMovesItsOutputRecords) {
  ScratchFolder work;
  const fs::path folder = work.path / "tree";
  const std::string slow = std::string(16, 'a') + "_";
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) names.push_back(slow + std::to_string(i));
  createFiles(folder, names);
  std::sort(names.begin(), names.end());

  ProgramRun run;
  run.arguments = {"-p", "-i" + folder.string(), "-r0i^(?:(a+)+\\1!|a+_(\\d+))$", "-r0ob_$2"};
  const ProgramResult ended =
      runToFileAndSignal(run, work.path / "rename.log", " > RegEx 1 > ", GetParam().signal);
  ASSERT_EQ(ended.signal, GetParam().signal);
  // What the disk holds is what the log says plus, for a killed run, moves it never got to write.
  std::vector<std::string> expected = namesBelow(folder);
  for (const std::string& line : linesOf(ended.output)) {
    const size_t middle = line.find(" > RegEx 1 > ");
    if (middle == std::string::npos) continue;
    const auto moved = std::find(expected.begin(), expected.end(), line.substr(middle + 13));
    ASSERT_NE(moved, expected.end()) << line;
    *moved = fs::path(line.substr(0, middle)).filename().string();
  }
  std::sort(expected.begin(), expected.end());
  ASSERT_NE(expected, namesBelow(folder)) << "nothing was moved before the signal";

  const ProgramResult undone = runUndo(work.path / "rename.log");
  EXPECT_EQ(namesBelow(folder), expected) << undone.output;
  EXPECT_EQ(undone.exitCode, 0);
  const bool endsWithMove = linesOf(ended.output).back().find(" > RegEx 1 > ") != std::string::npos;
  EXPECT_EQ(holds(undone.output,
                  "The saved output ends with a renaming line: the run may have moved more files than its "
                  "lines show"),
            endsWithMove);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedRunUndo,
                         ::testing::Values(EndedRun{"StoppedBySigterm", SIGTERM},
                                           EndedRun{"Killed", SIGKILL}),
                         [](const ::testing::TestParamInfo<EndedRun>& param) { return param.param.what; });

TEST(Undo, ASavedOutputThatCannotBeReadIsNamedAndNothingIsMoved) {
  ScratchFolder work;
  const ProgramResult missing = runUndo(work.path / "none.log");
  EXPECT_TRUE(holds(missing.output, "Could not read the saved output '" +
                                        (work.path / "none.log").string() +
                                        "': No such file or directory; nothing was moved"))
      << missing.output;
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(runUndo(work.path, {"-t"}).exitCode, 1);

  // "-u rename.log", a space between the letter and the file, names a file with a space in front.
  writeFile(work.path / "rename.log", "");
  ProgramRun spaced;
  spaced.arguments = {"-p", "-u", "rename.log"};
  spaced.workingDirectory = work.path;
  const ProgramResult result = runProgram(spaced);
  EXPECT_TRUE(
      holds(result.output,
            "Could not read the saved output ' rename.log': No such file or directory (the name starts "
            "with a space: write the file right after -u); nothing was moved"))
      << result.output;
  EXPECT_EQ(result.exitCode, 1);
}

TEST(Tally, AFailedMoveEndsTheRunWith1) {
  ScratchFolder work;
  createFiles(work.path, {"IMG_1.JPG", "IMG_2.JPG", "IMG_3.JPG", "Photo3.JPG"});
  // A new name of 300 characters for the first, that no disk takes.
  const ProgramResult result = runRename(
      work.path, {"-t", "-r0iIMG_1", "-r0o" + std::string(300, 'n'), "-r1iIMG_(\\d)", "-r1oPhoto$1"});
  EXPECT_TRUE(holds(result.output, "Tally: renamed 1, skipped (target exists) 1, not renamed 0, failed 1"))
      << result.output;
  EXPECT_EQ(result.exitCode, 1);
  // Without -t the same run ends as it always did.
  createFiles(work.path, {"IMG_4.JPG"});
  EXPECT_EQ(runRename(work.path, {"-r0iIMG_1", "-r0o" + std::string(300, 'n')}).exitCode, 0);
}

TEST(Confirm, EscapeOnTheTerminalDeclinesAndYRenames) {
  ScratchFolder work;
  createFiles(work.path, {"IMG_1.JPG"});
  ProgramRun run;
  run.arguments = {"-p", "-o", "-c", "-i" + work.path.string(), "-r0iIMG", "-r0oPhoto"};
  run.keys = {{"[Y]es / [N]o", "\x1b"}};
  const ProgramResult declined = runOnTerminal(run);
  EXPECT_TRUE(holds(declined.output, "Nothing renamed")) << declined.output;
  EXPECT_EQ(namesBelow(work.path), std::vector<std::string>{"IMG_1.JPG"});

  run.keys = {{"[Y]es / [N]o", "Y"}};
  const ProgramResult accepted = runOnTerminal(run);
  EXPECT_EQ(namesBelow(work.path), std::vector<std::string>{"Photo_1.JPG"}) << accepted.output;
  EXPECT_EQ(accepted.exitCode, 0);
}

}  // namespace
}  // namespace tolbrisk::e2e
