// The harness itself, driven with the shell so that its faults do not hide behind tolbrisk's.
#include "program_runner.h"

#include <gtest/gtest.h>

#include <csignal>

namespace tolbrisk::e2e {
namespace {

ProgramRun shell(std::string script) {
  ProgramRun run;
  run.program = "/bin/sh";
  run.arguments = {"-c", std::move(script)};
  return run;
}

TEST(ProgramRunner, PipesInputAndReportsOutputsExitCodeEnvironmentAndFolder) {
  ScratchFolder folder;
  ProgramRun run = shell("cat; echo \"$GREETING\"; pwd; echo oops >&2; exit 3");
  run.input = "piped\n";
  run.environment = {"GREETING=hello"};
  run.workingDirectory = folder.path;
  const ProgramResult result = runProgram(run);
  EXPECT_EQ(result.output, "piped\nhello\n" + folder.path.string() + "\n");
  EXPECT_EQ(result.errorOutput, "oops\n");
  EXPECT_EQ(result.exitCode, 3);
  EXPECT_FALSE(result.timedOut);
}

TEST(ProgramRunner, StdinIsEmptyWithoutInput) {
  const ProgramResult result = runProgram(shell("cat; echo end"));
  EXPECT_EQ(result.output, "end\n");
}

TEST(ProgramRunner, KillsAProgramThatOutlivesItsDeadline) {
  ProgramRun run = shell("echo started; exec sleep 30");
  run.timeout = std::chrono::milliseconds(300);
  for (const ProgramResult& result : {runProgram(run), runOnTerminal(run)}) {
    EXPECT_TRUE(result.timedOut);
    EXPECT_EQ(result.output, "started\n");
  }
}

TEST(ProgramRunner, TerminalSendsEachStepOnceItsTextAppears) {
  ProgramRun run = shell("test -t 0 && echo tty; read a; echo \"got $a\"; read b; echo \"got $b\"");
  run.keys = {{"tty", "one\n", 0, false}, {"got", "two\n", 0, false}};
  const ProgramResult result = runOnTerminal(run);
  EXPECT_EQ(result.stepsSent, 2u);
  EXPECT_NE(result.output.find("got one\n"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("got two\n"), std::string::npos) << result.output;
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(result.terminalModeRestored);
}

TEST(ProgramRunner, TerminalTypesAheadBeforeTheProgramStarts) {
  // Typed ahead, the line waits for the shell's read. The terminal echoes it when the kernel
  // gets round to the input, which may be before or after the program's first line.
  ProgramRun run = shell("echo started; read a; echo \"got $a\"");
  run.keys = {{"", "early\n", 0, false}};
  const ProgramResult result = runOnTerminal(run);
  EXPECT_TRUE(result.output == "early\nstarted\ngot early\n" ||
              result.output == "started\nearly\ngot early\n")
      << result.output;
}

TEST(ProgramRunner, TerminalReportsAChangedModeUnreadKeysAndTheEndingSignal) {
  ProgramRun run = shell("stty -echo; echo ready; sleep 0.2; kill -TERM $$");
  run.keys = {{"ready", "left over", 0, false}};
  const ProgramResult result = runOnTerminal(run);
  EXPECT_FALSE(result.terminalModeRestored);
  EXPECT_EQ(result.unreadInput, "left over");
  EXPECT_EQ(result.signal, SIGTERM);
}

}  // namespace
}  // namespace tolbrisk::e2e
