// Runs stopped or disturbed from outside while their output goes to a file. The log is then the
// only record of what moved: it must name every move made and no other, and, where the run could
// say so, end with the line that says it was stopped. A folder swapped for a link mid-run must
// lead no move outside the tree.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "rename_run.h"

namespace tolbrisk::e2e {
namespace {

namespace fs = std::filesystem;

struct StoppedRun {
  const char* what;  // the case's name
  int signal;
  const char* stopLine;
  std::string name;  // every file is this name and its number
  std::vector<std::string> patterns;
  const char* signalAfter;  // the signal goes once the log holds this
};

// Slow names cost the first pattern about a million steps of backtracking each, some
// milliseconds, before they are renamed; the backreference keeps an engine from cutting that
// short. Hopeless names each spend the whole step budget and are left alone, so the stop comes in
// the middle of a match.
const std::string kSlowName = std::string(16, 'a') + "_";
const std::vector<std::string> kSlowRename = {"-r0i^(?:(a+)+\\1!|a+_(\\d+))$", "-r0ob_$2"};
const std::string kHopelessName = std::string(24, 'a') + "!";
const std::vector<std::string> kHopeless = {"-r0i^(a+)+\\1!$", "-r0ob"};

const StoppedRun kStoppedRuns[] = {
    {"CtrlCAmongRenames", SIGINT, "Stopped by Ctrl-C before the rest of the files", kSlowName, kSlowRename,
     " > RegEx 1 > "},
    {"SigtermAmongRenames", SIGTERM, "Stopped by SIGTERM before the rest of the files", kSlowName,
     kSlowRename, " > RegEx 1 > "},
    {"SighupInALongMatch", SIGHUP, "Stopped by SIGHUP before the rest of the files", kHopelessName,
     kHopeless, " took too long on "},
};

void PrintTo(const StoppedRun& c, std::ostream* out) {
  *out << c.what;
}

class StoppedRunTest : public ::testing::TestWithParam<StoppedRun> {};

TEST_P(StoppedRunTest, TheLogNamesEveryMoveMadeAndEndsWithTheStop) {
  const StoppedRun& c = GetParam();
  ScratchFolder work;
  const fs::path folder = work.path / "tree";
  constexpr int kFiles = 3000;
  std::vector<std::string> names;
  for (int i = 0; i < kFiles; ++i) names.push_back(c.name + std::to_string(i));
  createFiles(folder, names);

  ProgramRun run;
  run.arguments = {"-p", "-i" + folder.string()};
  run.arguments.insert(run.arguments.end(), c.patterns.begin(), c.patterns.end());
  const ProgramResult result = runToFileAndSignal(run, work.path / "log.txt", c.signalAfter, c.signal);

  EXPECT_EQ(result.signal, c.signal) << "exit code " << result.exitCode;
  const std::vector<std::string> lines = passLines(result.output);
  ASSERT_GE(lines.size(), 3u) << result.output;
  EXPECT_EQ(lines.back(), c.stopLine);
  std::set<std::string> movedByLog;
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    const size_t arrow = lines[i].find(" > RegEx 1 > ");
    if (arrow == std::string::npos) {
      EXPECT_TRUE(lines[i].starts_with("RegEx 1 took too long on ") ||
                  lines[i].starts_with("RegEx 1 ran out of time on 3 files in a row"))
          << lines[i];
      continue;
    }
    EXPECT_FALSE(fs::exists(lines[i].substr(0, arrow))) << lines[i];
    movedByLog.insert(lines[i].substr(arrow + 13));
  }
  std::set<std::string> movedOnDisk;
  for (const std::string& name : namesBelow(folder)) {
    if (!name.starts_with(c.name)) movedOnDisk.insert(name);
  }
  EXPECT_EQ(movedOnDisk, movedByLog);
  EXPECT_LT(lines.size(), kFiles + 2u) << "the run was not stopped halfway";
  // Lines went out while the pass ran, not in 64 KB blocks: the signal followed the first of them.
  EXPECT_LT(result.output.size(), 64u * 1024);
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedRunTest, ::testing::ValuesIn(kStoppedRuns),
                         [](const ::testing::TestParamInfo<StoppedRun>& param) {
                           return param.param.what;
                         });

// Stopped while several workers are each in a folder of their own: every worker stops at its
// next file, and the log still names every move made, in any folder, and no other.
TEST(StoppedParallelRun, TheLogNamesEveryMoveMadeInEveryFolderAndEndsWithTheStop) {
  ScratchFolder work;
  const fs::path tree = work.path / "tree";
  constexpr int kFolders = 12, kFilesEach = 250;
  std::vector<std::string> names;
  for (int folder = 0; folder < kFolders; ++folder) {
    for (int i = 0; i < kFilesEach; ++i)
      names.push_back("f" + std::to_string(folder) + "/" + kSlowName + std::to_string(i));
  }
  createFiles(tree, names);

  ProgramRun run;
  run.arguments = {"-p", "-s", "-j4", "-i" + tree.string()};
  run.arguments.insert(run.arguments.end(), kSlowRename.begin(), kSlowRename.end());
  const ProgramResult result = runToFileAndSignal(run, work.path / "log.txt", " > RegEx 1 > ", SIGTERM);

  EXPECT_EQ(result.signal, SIGTERM) << "exit code " << result.exitCode;
  const std::vector<std::string> lines = passLines(result.output);
  ASSERT_GE(lines.size(), 3u) << result.output;
  EXPECT_EQ(lines.back(), "Stopped by SIGTERM before the rest of the files");
  std::set<std::string> movedByLog;
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    const size_t arrow = lines[i].find(" > RegEx 1 > ");
    ASSERT_NE(arrow, std::string::npos) << lines[i];
    const fs::path from = lines[i].substr(0, arrow);
    EXPECT_FALSE(fs::exists(from)) << lines[i];
    movedByLog.insert(fs::relative(from.parent_path() / lines[i].substr(arrow + 13), tree).string());
  }
  std::set<std::string> movedOnDisk;
  for (const std::string& name : namesBelow(tree)) {
    if (name.find('/') != std::string::npos && name.find(kSlowName) == std::string::npos)
      movedOnDisk.insert(name);
  }
  EXPECT_EQ(movedOnDisk, movedByLog);
  EXPECT_LT(movedByLog.size(), size_t{kFolders * kFilesEach}) << "the run was not stopped halfway";
}

// Killed without warning at moments spread over the pass, a run leaves a log whose every line
// names a move made: none written out before its move.
TEST(KilledRun, TheSavedLogNamesNoMoveNotMade) {
  std::mt19937 random(19);
  for (int trial = 0; trial < 20; ++trial) {
    ScratchFolder work;
    const fs::path folder = work.path / "tree";
    std::vector<std::string> names;
    for (int i = 0; i < 4000; ++i) names.push_back("IMG_" + std::to_string(i) + ".JPG");
    createFiles(folder, names);
    ProgramRun run;
    run.arguments = {"-p", "-i" + folder.string(), "-r0iIMG_(\\d+).JPG", "-r0oPhoto$1.jpg"};
    const auto wait = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40'000)(random));
    const ProgramResult result =
        runToFileAndThen(run, work.path / "log.txt", "Progressing", [&](pid_t pid) {
          std::this_thread::sleep_for(wait);
          kill(pid, SIGKILL);
        });
    // Only whole lines: the kill may cut the last write short.
    std::istringstream log(result.output.substr(0, result.output.rfind('\n') + 1));
    for (std::string line; std::getline(log, line);) {
      const size_t arrow = line.find(" > RegEx 1 > ");
      if (arrow == std::string::npos) continue;
      EXPECT_FALSE(fs::exists(line.substr(0, arrow))) << "trial " << trial << ": " << line;
      EXPECT_TRUE(fs::exists(folder / line.substr(arrow + 13))) << "trial " << trial << ": " << line;
    }
  }
}

// The subfolder is changed while the run still works on the top folder, which the pass takes
// first, after the listing had it open: its handle is the folder listed wherever it went, so it
// is not taken where the name leads elsewhere now. Nothing moves in the listed folder, now out
// of the tree, nor in what took its name, and the change is named.
enum class InItsPlace { Nothing, Link, Folder };

struct TreeChange {
  const char* what;
  const char* listedGoesTo;  // where the listed folder is moved, beside the tree
  InItsPlace then;           // what is put under its name: a link outside, another folder of its names
};

const TreeChange kTreeChanges[] = {
    {"SwappedForALink", "sub.real", InItsPlace::Link},
    {"MovedOutOfTheTree", "away", InItsPlace::Nothing},
    {"ReplacedByAnotherFolder", "sub.real", InItsPlace::Folder},
};

class ChangedTree : public ::testing::TestWithParam<TreeChange> {};

TEST_P(ChangedTree, LeadsNoMoveOutsideTheTree) {
  const TreeChange& change = GetParam();
  ScratchFolder work;
  const fs::path tree = work.path / "tree", outside = work.path / "outside";
  const fs::path listed = work.path / change.listedGoesTo;
  std::vector<std::string> slow;
  for (int i = 0; i < 400; ++i) slow.push_back(kSlowName + std::to_string(i));
  createFiles(tree, slow);
  const std::vector<std::string> inner = {kSlowName + "1", kSlowName + "2"};
  createFiles(tree / "sub", inner);
  createFiles(outside, inner);

  ProgramRun run;
  run.arguments = {"-p", "-s", "-i" + tree.string()};
  run.arguments.insert(run.arguments.end(), kSlowRename.begin(), kSlowRename.end());
  const ProgramResult result = runToFileAndThen(run, work.path / "log.txt", " > RegEx 1 > ", [&](pid_t) {
    fs::rename(tree / "sub", listed);
    if (change.then == InItsPlace::Link) fs::create_directory_symlink(outside, tree / "sub");
    if (change.then == InItsPlace::Folder) createFiles(tree / "sub", inner);
  });

  EXPECT_EQ(result.exitCode, 0) << result.output;
  EXPECT_EQ(namesBelow(outside), inner);
  EXPECT_EQ(namesBelow(listed), inner);
  if (change.then == InItsPlace::Folder) {
    EXPECT_EQ(namesBelow(tree / "sub"), inner);
  }
  const std::vector<std::string> lines = passLines(result.output);
  EXPECT_EQ(std::count(lines.begin(), lines.end(),
                       "Skipped folder " + (tree / "sub").string() + ": it changed during the run"),
            1)
      << result.output;
  EXPECT_EQ(lines.size(), 1 + slow.size() + 1) << result.output;
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangedTree, ::testing::ValuesIn(kTreeChanges),
                         [](const ::testing::TestParamInfo<TreeChange>& change) {
                           return change.param.what;
                         });

}  // namespace
}  // namespace tolbrisk::e2e
