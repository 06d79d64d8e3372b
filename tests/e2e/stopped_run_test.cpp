// A run stopped from outside while its output goes to a file. The log is then the only record
// of what moved: it must name every move made and no other, and end with the line that says the
// run was stopped.
#include <gtest/gtest.h>
#include <signal.h>

#include <set>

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

}  // namespace
}  // namespace tolbrisk::e2e
