// Runs the real tolbrisk binary for end-to-end tests, either with its standard input piped
// (or /dev/null) or on a pseudo-terminal driven by a script of key presses, and hands back
// everything it wrote and how it ended. Nothing here can hang: every run has a deadline after
// which the program is killed.
//
//   ProgramRun run;
//   run.arguments = {"-p", "-h"};
//   ProgramResult result = runProgram(run);        // stdin is /dev/null
//
//   run.arguments = {};
//   run.keys = {{"Press Any Key To Continue", "x"}};
//   ProgramResult onPty = runOnTerminal(run);      // sends x once the prompt is on screen
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "scratch_folder.h"

namespace tolbrisk::e2e {

// The tolbrisk executable this test suite was built with.
std::string tolbriskPath();

// One step of a terminal script: once the output written after the previous step's text
// contains `after`, send the bytes `keys` (e.g. "y", "\x1b" for Escape, "\x1b[A" for the
// Up arrow), then send `signal` to the program if it is not 0. An LF in `after` stands for
// the terminal's CR LF, as in ProgramResult::output.
// With `awaitRawMode` the step also waits until the program has put the terminal in raw mode
// (no line editing, no echo), so that the keys arrive as key presses once it reads them;
// clear it for a program that reads whole lines.
// Steps at the front of the script with an empty `after`, `awaitRawMode` cleared and no
// signal are typed ahead: sent before the program starts, while the terminal still echoes
// them itself, as a person typing before a prompt is up.
struct KeyStep {
  std::string after;
  std::string keys;
  int signal = 0;
  bool awaitRawMode = true;
};

struct ProgramRun {
  std::string program = tolbriskPath();
  std::vector<std::string> arguments;      // bytes as the program's argv, without its name
  std::filesystem::path workingDirectory;  // empty: the test's own
  std::vector<std::string> environment;    // "NAME=value" set on top of the test's environment
  std::optional<std::string> input;        // runProgram: piped to stdin; none: /dev/null
  std::vector<KeyStep> keys;               // runOnTerminal: the key script
  std::chrono::milliseconds timeout{10'000};
};

struct ProgramResult {
  // Everything written to standard output. On a terminal standard error shares it, and the
  // terminal's CR LF line ends are given back as LF.
  std::string output;
  std::string errorOutput;  // runProgram only: standard error, which tolbrisk never uses
  int exitCode = -1;        // as the system reports it: main's -1 reads 255; -1 if killed
  int signal = 0;           // the signal that ended the program, or 0
  bool timedOut = false;    // killed at the deadline (also when a key step never matched)
  size_t stepsSent = 0;     // runOnTerminal: how many key steps were sent
  // runOnTerminal: the terminal's mode after the program ended equals its mode before.
  bool terminalModeRestored = false;
  std::string unreadInput;  // runOnTerminal: keys sent that the program never read
};

// Stdin is `input` through a pipe (closed after it), or /dev/null; no terminal anywhere.
// The test process ignores SIGPIPE from then on, so a program that stops reading its input
// cannot end the test.
ProgramResult runProgram(const ProgramRun& run);

// Stdin, stdout and stderr are one pseudo-terminal, the program's controlling terminal.
ProgramResult runOnTerminal(const ProgramRun& run);

// Stdout is redirected to outputFile, stdin is /dev/null. Once the file holds `after`, the program
// is sent `signal`, as a user stopping a long run; the result's output is the file's content at
// the end.
ProgramResult runToFileAndSignal(const ProgramRun& run, const std::filesystem::path& outputFile,
                                 const std::string& after, int signal);

// The same, with act in place of the signal: what another program does to the run's folders
// while it runs, once the run has come that far.
ProgramResult runToFileAndThen(const ProgramRun& run, const std::filesystem::path& outputFile,
                               const std::string& after, const std::function<void(pid_t)>& act);

// Scratch folders and files, shared with the other rooms' tests.
using testing::readFile;
using testing::ScratchFolder;
using testing::writeFile;

}  // namespace tolbrisk::e2e
