// A preview (-o) sends no request that writes to any volume: no file made, removed, linked or
// renamed, no folder made, not even to learn whether a folder ignores letter case, nor to settle
// what a stopped run left. Proved on volumes whose kind tells nothing (exFAT and bindfs through
// FUSE), with every system call that could write traced.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

#include "fuse_volume.h"
#include "rename_run.h"

namespace tolbrisk::e2e {
namespace {

namespace fs = std::filesystem;

// The system calls of the run that write to a volume, one a line, as strace shows them.
std::vector<std::string> writingCalls(const fs::path& folder, const fs::path& trace) {
  ProgramRun run;
  run.program = "/usr/bin/strace";
  run.arguments = {"-f",
                   "-qq",
                   "-o",
                   trace.string(),
                   "-e",
                   "trace=creat,open,openat,openat2,mknod,mknodat,unlink,unlinkat,link,linkat,symlink,"
                   "symlinkat,rename,renameat,renameat2,mkdir,mkdirat,rmdir,truncate,setxattr,utimensat",
                   tolbriskPath(),
                   "-p",
                   "-i" + folder.string(),
                   "-s",
                   "-r0iIMG_(\\d+)\\.JPG",
                   "-r0oimg_$1.jpg",
                   "-r1i^(\\d+)$",
                   "-r1o$1.txt",
                   "-o"};
  const ProgramResult result = runProgram(run);
  EXPECT_EQ(result.exitCode, 0) << result.output << result.errorOutput;
  std::vector<std::string> calls;
  std::ifstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    const bool opens = line.find(" open") != std::string::npos;
    const bool writes = line.find("O_CREAT") != std::string::npos ||
                        line.find("O_WRONLY") != std::string::npos ||
                        line.find("O_RDWR") != std::string::npos;
    if (!opens || writes) calls.push_back(line);
  }
  return calls;
}

void makeTree(const fs::path& top) {
  // A folder of camera names (a case-only rename, and a listed name to learn case from), one of
  // names with no letter (where a real run would probe), and one a stopped run left things in.
  fs::create_directories(top / "card");
  fs::create_directories(top / "numbers");
  fs::create_directories(top / "stopped");
  for (const char* name : {"IMG_0001.JPG", "IMG_0002.JPG"})
    testing::writeFile(top / "card" / name, "photo");
  for (const char* name : {"1", "2"}) testing::writeFile(top / "numbers" / name, "n");
  testing::writeFile(top / "stopped" / ".tolbrisk-1-img_0003.jpg.tmp", "photo");
  testing::writeFile(top / "stopped" / ".tolbrisk-4.case-probe");
}

TEST(Preview, WritesNothingToAVolumeItDoesNotKnow) {
  if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "strace is missing (Debian: strace)";
  testing::ExfatVolume exfat;
  testing::BindfsVolume bindfs;
  if (!exfat.skipReason.empty() && !bindfs.skipReason.empty()) {
    GTEST_SKIP() << "no exFAT volume: " << exfat.skipReason << "; no bindfs mount: " << bindfs.skipReason;
  }
  testing::ScratchFolder traces;
  for (const fs::path& top : {exfat.path, bindfs.path}) {
    if (top.empty()) continue;
    makeTree(top);
    const std::vector<std::string> before = namesBelow(top);
    EXPECT_EQ(writingCalls(top, traces.path / "trace"), std::vector<std::string>{}) << top;
    EXPECT_EQ(namesBelow(top), before);
  }
}

}  // namespace
}  // namespace tolbrisk::e2e
