// The key read on a real pseudo-terminal: one key without Enter, the echo, arrow and function
// keys as one key, and the terminal's mode put back whatever ends the wait.
#include <gtest/gtest.h>

#include <csignal>

#include "program_runner.h"

namespace tolbrisk::e2e {
namespace {

const std::string kPrompt = "Press Any Key To Continue\n";

ProgramResult pressAtPause(const std::string& keys, int signal = 0) {
  ProgramRun run;
  run.keys = {{kPrompt, keys, signal}};
  const ProgramResult result = runOnTerminal(run);
  EXPECT_FALSE(result.timedOut) << result.output;
  EXPECT_TRUE(result.terminalModeRestored);
  return result;
}

TEST(TerminalKeys, PauseEndsOnOneKeyWithoutEnterAndEchoesIt) {
  struct Case {
    const char* keys;
    const char* echo;
  };
  // Y, y and Escape are in the table every system runs.
  const Case cases[] = {{"\xC3\xA9", "\xC3\xA9"}, {"\r", ""}, {"\t", "\t"}};
  for (const Case& c : cases) {
    const ProgramResult result = pressAtPause(c.keys);
    EXPECT_TRUE(result.output.ends_with(kPrompt + c.echo)) << result.output;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.unreadInput, "");
  }
}

TEST(TerminalKeys, KeyTypedBeforeTheWaitIsShownOnceByTheTerminalAlone) {
  // The terminal echoes a key typed before the program reads raw; the program must not echo
  // it a second time. A character that appears nowhere else in the output is counted.
  const std::string key = "\xC3\xA9";
  ProgramRun run;
  run.keys = {{"", key, 0, false}};
  const ProgramResult result = runOnTerminal(run);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(result.terminalModeRestored);
  size_t shown = 0;
  for (size_t at = result.output.find(key); at != std::string::npos; at = result.output.find(key, at + 1))
    ++shown;
  EXPECT_EQ(shown, 1u) << result.output;
  // The terminal handles typed input on its own time: on a busy machine it may not have taken
  // the key in (and echoed it) until the program had turned its echo off; then the program
  // shows the key after the prompt instead. Either way it is shown once, and nothing else follows.
  EXPECT_TRUE(result.output.ends_with(kPrompt) || result.output.ends_with(kPrompt + key)) << result.output;
  EXPECT_EQ(result.unreadInput, "");
}

TEST(TerminalKeys, ArrowAndFunctionKeysAreOneKeyEachAndEchoNothing) {
  // The byte after the sequence is left unread: the sequence was taken whole, and no more.
  for (const char* keys : {"\x1b[Az", "\x1bOPz", "\x1b[15~z", "\x1b[1;5Cz", "\x1b[[Az"}) {
    const ProgramResult result = pressAtPause(keys);
    EXPECT_EQ(result.unreadInput, "z") << keys;
    EXPECT_TRUE(result.output.ends_with(kPrompt)) << keys;
  }
}

TEST(TerminalKeys, InterruptsWhileWaitingEndTheRunWithTheModeRestored) {
  struct Case {
    const char* what;
    const char* keys;
    int signal;
    int endedBy;
  };
  const Case cases[] = {
      {"Ctrl-C pressed", "\x03", 0, SIGINT},
      {"SIGTERM", "", SIGTERM, SIGTERM},
      {"SIGHUP", "", SIGHUP, SIGHUP},
      {"SIGINT from elsewhere", "", SIGINT, SIGINT},
  };
  for (const Case& c : cases) {
    const ProgramResult result = pressAtPause(c.keys, c.signal);
    EXPECT_EQ(result.signal, c.endedBy) << c.what;
  }
}

TEST(TerminalKeys, NoPauseOptionEndsWithoutWaitingForAKey) {
  ProgramRun run;
  run.arguments = {"-p"};
  const ProgramResult result = runOnTerminal(run);
  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.output.find("Press Any Key"), std::string::npos);
}

}  // namespace
}  // namespace tolbrisk::e2e
