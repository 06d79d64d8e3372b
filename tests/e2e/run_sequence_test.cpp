// What a run without a terminal does that is Linux's own, through the real binary: the pause
// and a folder it may not list. The runs that are the same on every system are in
// shared_cases_test.cpp.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "program_runner.h"

namespace tolbrisk::e2e {
namespace {

// "-i ." with its space is " .", which names no folder here (Windows drops the trailing dot and
// space of a name, and takes it for the current folder).
TEST(RunSequence, FolderTypedWithASpaceBeforeItIsNotFoundAndNothingIsRenamed) {
  ScratchFolder cwd;
  writeFile(cwd.path / "IMG_1.JPG");
  ProgramRun program;
  program.arguments = {"-p", "-i", ".", "-r0iIMG", "-r0oPhoto"};
  program.workingDirectory = cwd.path;
  const ProgramResult result = runProgram(program);
  EXPECT_TRUE(result.output.ends_with("\nCould not use the folder ' .': not found\n")) << result.output;
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(std::filesystem::exists(cwd.path / "IMG_1.JPG"));
}

TEST(RunSequence, FolderItMayNotListIsNamedAndNothingIsRenamed) {
  if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) {
    GTEST_SKIP() << "needs root and setpriv to run tolbrisk as an unprivileged user";
  }
  ScratchFolder folder;
  writeFile(folder.path / "locked" / "IMG_1.JPG", "");
  std::filesystem::permissions(folder.path, std::filesystem::perms::all);
  std::filesystem::permissions(folder.path / "locked", std::filesystem::perms::owner_all);
  ProgramRun program;
  program.program = "/usr/bin/setpriv";
  const std::string locked = (folder.path / "locked").string();
  program.arguments = {"--reuid=65534", "--regid=65534", "--clear-groups", tolbriskPath(), "-p",
                       "-i" + locked,   "-r0iIMG",       "-r0oPhoto"};
  const ProgramResult result = runProgram(program);
  EXPECT_TRUE(result.output.ends_with("\nCould not use the folder '" + locked + "': no access\n"))
      << result.output;
  EXPECT_EQ(result.exitCode, 1);
}

// Piped or from a file, the input belongs to the script that started the run: each run of a
// while-read loop used to take one byte of the next folder's name.
TEST(RunSequence, PauseOnInputThatIsNoTerminalEndsAtOnceAndReadsNothing) {
  ScratchFolder cwd;
  for (const char* folder : {"first", "second"}) writeFile(cwd.path / folder / "IMG_1.JPG", "");
  ProgramRun loop;
  loop.program = "/bin/bash";
  loop.arguments = {"-c", "while read -r d; do \"$0\" -i\"$d\" -r0iIMG -r0oPhoto; done", tolbriskPath()};
  loop.workingDirectory = cwd.path;
  loop.input = "first\nsecond\n";
  const ProgramResult result = runProgram(loop);
  EXPECT_EQ(result.exitCode, 0);
  for (const char* folder : {"first", "second"}) {
    EXPECT_TRUE(std::filesystem::exists(cwd.path / folder / "Photo_1.JPG")) << folder << result.output;
  }
}

}  // namespace
}  // namespace tolbrisk::e2e
