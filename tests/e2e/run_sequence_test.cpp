// The run from banner to exit code, through the real binary with no terminal.
#include <gtest/gtest.h>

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

TEST(RunSequence, MissingFolderWritesNothingAndThePauseFollows) {
  const ProgramResult result = run({"-iNo such folder anywhere", "-?"});
  const std::string help = helpText();
  EXPECT_EQ(result.output, kBanner + help + "RegEx 1:  => " + help + kPrompt);
}

TEST(RunSequence, PipedKeyEndsThePauseAndIsEchoedWithoutLineEnd) {
  const std::string afterPrompt = kPrompt;
  EXPECT_TRUE(run({}, "y").output.ends_with(afterPrompt + "y"));
  EXPECT_TRUE(run({}, "\xC3\xA9rest").output.ends_with(afterPrompt + "\xC3\xA9"));
  EXPECT_TRUE(run({}, "\n").output.ends_with(afterPrompt));
  EXPECT_TRUE(run({}, "").output.ends_with(afterPrompt));
}

}  // namespace
}  // namespace tolbrisk::e2e
