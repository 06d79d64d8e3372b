// The run from banner to exit code, through the real binary with no terminal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "program_runner.h"

namespace tolbrisk::e2e {
namespace {

const std::string kBanner = "Tolbrisk v1.5 Copyright (c) 2026 the Tolbrisk authors\n";
const std::string kPrompt = "Press Any Key To Continue\n";

ProgramResult run(std::vector<std::string> arguments, std::optional<std::string> input = std::nullopt) {
  ProgramRun program;
  program.arguments = std::move(arguments);
  program.input = std::move(input);
  ProgramResult result = runProgram(program);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.errorOutput, "");
  return result;
}

// The help text as the program writes it for -h (its exact bytes are a unit test's business).
std::string helpText() {
  const std::string output = run({"-h", "-p"}).output;
  const size_t listing = output.find("RegEx 1:  => ");
  return output.substr(kBanner.size(), listing - kBanner.size() -
                                           std::string("Not waiting for keypress when done\n").size());
}

TEST(RunSequence, NoArgumentsListsTheEmptyPatternWithHelpAndPauses) {
  const ProgramResult result = run({});
  EXPECT_EQ(result.output, kBanner + "RegEx 1:  => " + helpText() + kPrompt);
  EXPECT_EQ(result.exitCode, 0);
}

TEST(RunSequence, HelpOptionAloneWritesTheHelpTwice) {
  const std::string help = helpText();
  ASSERT_TRUE(help.starts_with("Command line program with options to rename files using\n")) << help;
  EXPECT_EQ(run({"-h"}).output, kBanner + help + "RegEx 1:  => " + help + kPrompt);
}

TEST(RunSequence, AcknowledgesOptionsInTheOrderGivenBeforeTheListing) {
  const ProgramResult result = run({"-O", "-sub", "-p[prefix]", "-S", "-x", "-\"o\""});
  EXPECT_EQ(result.output, kBanner +
                               "Output only\nProcessing sub directories\n"
                               "Not waiting for keypress when done\nProcessing sub directories\n"
                               "Output only\nRegEx 1:  => " +
                               helpText());
  EXPECT_EQ(result.exitCode, 0);
}

// A folder typed wrong (here "-i ." with its space) is named, with why, and nothing is renamed.
TEST(RunSequence, FolderThatCannotBeUsedIsNamedAndTheRunEndsWithOneAfterThePause) {
  TemporaryFolder cwd;
  writeFile(cwd.path / "IMG_1.JPG", "");
  const struct {
    std::vector<std::string> arguments;
    std::string line;
  } cases[] = {
      {{"-i", "."}, "Could not use the folder ' .': not found"},
      {{"-iNo such folder"}, "Could not use the folder 'No such folder': not found"},
      {{"-iIMG_1.JPG"}, "Could not use the folder 'IMG_1.JPG': not a folder"},
      {{"-iIMG_1.JPG/x"}, "Could not use the folder 'IMG_1.JPG/x': not found"},
  };
  for (const auto& c : cases) {
    ProgramRun program;
    program.arguments = c.arguments;
    for (const char* pattern : {"-r0iIMG", "-r0oPhoto"}) program.arguments.push_back(pattern);
    program.workingDirectory = cwd.path;
    const ProgramResult result = runProgram(program);
    EXPECT_EQ(result.output, kBanner + "RegEx 1: IMG => Photo\n" + c.line + "\n" + kPrompt) << c.line;
    EXPECT_EQ(result.exitCode, 1) << c.line;
    EXPECT_EQ(readFile(cwd.path / "IMG_1.JPG"), "") << c.line;
    EXPECT_FALSE(std::filesystem::exists(cwd.path / "Photo_1.JPG")) << c.line;
  }
}

TEST(RunSequence, FolderItMayNotListIsNamedAndNothingIsRenamed) {
  if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) {
    GTEST_SKIP() << "needs root and setpriv to run tolbrisk as an unprivileged user";
  }
  TemporaryFolder folder;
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
  EXPECT_TRUE(run({}, "y").output.ends_with(kPrompt));

  TemporaryFolder cwd;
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
