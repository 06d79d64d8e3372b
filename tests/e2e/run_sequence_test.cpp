// The pause of a run with no terminal, through the real binary; the runs that are the same on
// every system are in shared_cases_test.cpp.
#include <gtest/gtest.h>

#include "program_runner.h"

namespace tolbrisk::e2e {
namespace {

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

TEST(RunSequence, PipedKeyEndsThePauseAndIsEchoedWithoutLineEnd) {
  const std::string afterPrompt = kPrompt;
  EXPECT_TRUE(run({}, "y").output.ends_with(afterPrompt + "y"));
  EXPECT_TRUE(run({}, "\xC3\xA9rest").output.ends_with(afterPrompt + "\xC3\xA9"));
  EXPECT_TRUE(run({}, "\n").output.ends_with(afterPrompt));
  EXPECT_TRUE(run({}, "").output.ends_with(afterPrompt));
}

}  // namespace
}  // namespace tolbrisk::e2e
