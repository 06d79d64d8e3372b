// Runs that take several folders at once (-j) against the same runs on one thread: the same
// lines in the same order, byte for byte, and the same names left, for chains of moves, skips
// and names taken before the run.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <string>
#include <vector>

#include "rename_run.h"

namespace tolbrisk::e2e {
namespace {

namespace fs = std::filesystem;

// Fifty folders, some nested, each with a chain (b to a, c to b, d to c: each move takes the
// name the one before it vacated, where the folder lists them in that order, else it is
// skipped), names whose target was taken before the run, and files no pair changes.
std::vector<std::string> treeNames() {
  std::vector<std::string> names;
  for (int folder = 0; folder < 50; ++folder) {
    std::string path = "f" + std::to_string(folder) + "/";
    if (folder % 5 == 0) path += "deep/er/";
    for (const char* name : {"b", "c", "d", "x1", "x2", "y2", "keep.txt"}) names.push_back(path + name);
    for (int file = 0; file < 20; ++file) names.push_back(path + "x" + std::to_string(100 + file));
  }
  names.push_back("top");
  return names;
}

const std::vector<std::string> kPairs = {"-r0i^b$", "-r0oa", "-r1i^c$",       "-r1ob",
                                         "-r2i^d$", "-r2oc", "-r3i^x(\\d+)$", "-r3oy$1"};

struct TreeRun {
  std::string output;
  std::vector<std::string> names;
};

// The run on a tree made afresh at the same path, so that the lines name the same files and the
// folders list them in the same order.
TreeRun runOnFreshTree(const fs::path& tree, std::vector<std::string> arguments) {
  fs::remove_all(tree);
  createFiles(tree, treeNames());
  // Listed as one walk lists them, whichever thread reads each: an empty folder, and a link to a
  // folder, which is listed as an entry and never entered.
  fs::create_directories(tree / "f7" / "empty" / "er");
  fs::create_directory_symlink(tree / "f10", tree / "f3" / "link");
  arguments.insert(arguments.begin(), {"-s", "-t"});
  arguments.insert(arguments.end(), kPairs.begin(), kPairs.end());
  const ProgramResult result = runRename(tree, arguments);
  return {result.output, namesBelow(tree)};
}

class ParallelRunTest : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(ParallelRunTest, WritesTheLinesAndLeavesTheNamesOfAOneThreadRun) {
  ScratchFolder work;
  const fs::path tree = work.path / "tree";
  const TreeRun one = runOnFreshTree(tree, GetParam());
  std::vector<std::string> parallelArguments = GetParam();
  parallelArguments.push_back("-j8");
  const TreeRun parallel = runOnFreshTree(tree, parallelArguments);

  const std::string acknowledgement = "Working on up to 8 folders at once\n";
  std::string expected = one.output;
  expected.insert(expected.find("RegEx 1: "), acknowledgement);
  EXPECT_EQ(parallel.output, expected);
  EXPECT_EQ(parallel.names, one.names);
  // The tree holds what the comparison is about.
  EXPECT_NE(one.output.find("Skipped file: target already exists"), std::string::npos);
  EXPECT_NE(one.output.find("/c > RegEx 2 > b\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Runs, ParallelRunTest,
                         ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"-o"},
                                           std::vector<std::string>{"-n,desc"},
                                           // Folders renamed too are taken one at a time, deepest first.
                                           std::vector<std::string>{"-d", "-r4i^er$", "-r4oER"}),
                         [](const ::testing::TestParamInfo<std::vector<std::string>>& param) {
                           return param.index == 0   ? "RealRun"
                                  : param.index == 1 ? "Preview"
                                  : param.index == 2 ? "DescendingNames"
                                                     : "FoldersToo";
                         });

// A pair's smaller budget after three names in a row would otherwise hang on which folders a
// worker happened to take before: under -j each folder starts with the whole budget, so that
// every run writes the same lines, the line about the budget where that folder meets it.
TEST(ParallelRun, EachFolderStartsAPairWithItsWholeBudget) {
  ScratchFolder work;
  std::vector<std::string> hopeless;
  for (const char* folder : {"f1/", "f2/", "f3/"}) {
    for (char k = '1'; k <= '4'; ++k) hopeless.push_back(folder + std::string(30, 'a') + k);
  }
  createFiles(work.path, hopeless);
  const ProgramResult result = runRename(work.path, {"-s", "-j2", "-r0i^(?:(a+)+\\1!)$", "-r0ox"});
  const std::vector<std::string> lines = passLines(result.output);
  ASSERT_EQ(lines.size(), 1 + 3 * 5u) << result.output;
  for (size_t folder = 0; folder < 3; ++folder) {
    for (const size_t i : {1, 2, 3, 5})
      EXPECT_TRUE(lines[5 * folder + i].starts_with("RegEx 1 took too long on "));
    EXPECT_TRUE(lines[5 * folder + 4].starts_with("RegEx 1 ran out of time on 3 files in a row"))
        << result.output;
  }
}

// Sixty-four workers each hold the chain of folders above theirs: in a deep tree more than the
// 1,024 open files a Linux process is often allowed by default, which the run raises.
TEST(ParallelRun, ManyWorkersInADeepTreeOpenEveryFolderUnderTheUsualLimitOfOpenFiles) {
  ScratchFolder work;
  std::vector<std::string> names;
  for (int top = 0; top < 64; ++top) {
    std::string path = "w" + std::to_string(top);
    for (int depth = 0; depth < 40; ++depth) names.push_back((path += "/d") + "/IMG_1.JPG");
  }
  createFiles(work.path, names);
  rlimit saved{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &saved), 0);
  if (saved.rlim_max < 4096) GTEST_SKIP() << "the hard limit of open files is below 4,096";
  rlimit lowered = saved;
  lowered.rlim_cur = 1024;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
  const ProgramResult result = runRename(work.path, {"-s", "-j64", "-r0iIMG_", "-r0oPhoto"});
  setrlimit(RLIMIT_NOFILE, &saved);

  EXPECT_EQ(result.output.find("Could not"), std::string::npos) << result.output.substr(0, 2000);
  const std::vector<std::string> lines = passLines(result.output);
  EXPECT_EQ(lines.size(), 1 + names.size());
}

}  // namespace
}  // namespace tolbrisk::e2e
