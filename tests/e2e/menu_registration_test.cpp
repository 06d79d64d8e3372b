// -e end to end: the real program on a terminal (or piped), its hive file in the test's own
// XDG data folder.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <future>

#include "program_runner.h"

namespace tolbrisk::e2e {
namespace {

namespace fs = std::filesystem;

const std::string kPrompt = "Create registry entry: 'Rename photos'?\n[Y]es / [N]o\n";
const std::string kShell = "HKEY_CLASSES_ROOT\\Directory\\shell\\";
constexpr int kEndRun = 255;  // main's -1 as the system reports it

// The output from the confirmation prompt on; what comes before it is the listing's business.
std::string fromPrompt(const std::string& output) {
  const size_t at = output.find("Create registry entry: '");
  return at == std::string::npos ? "(no prompt in) " + output : output.substr(at);
}

class MenuEndToEnd : public ::testing::Test {
 protected:
  ProgramRun registration(std::vector<std::string> arguments, std::vector<KeyStep> keys = {}) {
    ProgramRun run;
    run.arguments = std::move(arguments);
    run.environment = {"XDG_DATA_HOME=" + data.path.string()};
    run.keys = std::move(keys);
    return run;
  }

  ScratchFolder data;
  fs::path hive = data.path / "tolbrisk" / "HKEY_CLASSES_ROOT.reg";
};

const std::vector<std::string> kPhotoArguments{"-eRename photos", "-s", "-r0iIMG_([0-9]+).JPG",
                                               "-r0oPhoto$1.jpg"};

TEST_F(MenuEndToEnd, YesWhateverItsCaseNoAndEscapeDecline) {
  for (const std::string key : {"y", "Y"}) {
    fs::remove_all(data.path / "tolbrisk");
    const ProgramResult result =
        runOnTerminal(registration(kPhotoArguments, {{"[Y]es / [N]o", key}, {"Press Any", "k"}}));
    EXPECT_EQ(fromPrompt(result.output).substr(0, kPrompt.size() + 14), kPrompt + key + "Creating key\n")
        << key;
    EXPECT_TRUE(fs::exists(hive)) << key;
  }
  fs::remove_all(data.path / "tolbrisk");
  for (const std::string key : {"n", "N", "\x1b"}) {
    const ProgramResult result =
        runOnTerminal(registration(kPhotoArguments, {{"[Y]es / [N]o", key}, {"Press Any", "k"}}));
    const std::string echo = key == "\x1b" ? "" : key;  // Escape has no character to show
    EXPECT_EQ(fromPrompt(result.output), kPrompt + echo + "Press Any Key To Continue\nk") << key;
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_FALSE(fs::exists(hive)) << "a declined prompt writes nothing";
  }
}

TEST_F(MenuEndToEnd, KeysPressedTogetherAreEachEchoedOnceAtTheirPrompt) {
  // The second key waits unread, and unechoed, while the prompt is written again.
  const ProgramResult result =
      runOnTerminal(registration(kPhotoArguments, {{"[Y]es / [N]o", "xn"}, {"Press Any", "k"}}));
  EXPECT_EQ(fromPrompt(result.output), kPrompt + "x" + kPrompt + "nPress Any Key To Continue\nk");
  EXPECT_TRUE(result.terminalModeRestored);
}

TEST_F(MenuEndToEnd, HiveThatCannotBeParsedIsLeftAloneAndEndsTheRunWithMinusOne) {
  const std::string broken =
      "Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT\\Directory]\nnonsense\n";
  writeFile(hive, broken);
  const ProgramResult result = runOnTerminal(registration(kPhotoArguments, {{"[Y]es / [N]o", "y"}}));
  EXPECT_EQ(fromPrompt(result.output),
            kPrompt + "yCreating key\nFailed to read the registry: " + hive.string() +
                " line 4: neither a [key name], a default value @=\"...\" nor an empty line\n");
  EXPECT_EQ(result.exitCode, kEndRun);
  EXPECT_EQ(readFile(hive), broken);
}

TEST_F(MenuEndToEnd, AHiveFileThatIsAFifoIsNotWaitedOnAndEndsTheRunWithMinusOne) {
  fs::create_directories(hive.parent_path());
  ASSERT_EQ(mkfifo(hive.c_str(), 0600), 0);
  ProgramRun run = registration({"-eRename photos", "-p"});
  run.input = "y";
  const ProgramResult result = runProgram(run);
  EXPECT_EQ(fromPrompt(result.output), kPrompt + "yCreating key\nFailed to read the registry: " +
                                           hive.string() + ": not a regular file\n");
  EXPECT_EQ(result.exitCode, kEndRun);
  EXPECT_FALSE(result.timedOut);
}

// The file and its lock may be written, the folder not: no save could replace the file.
TEST_F(MenuEndToEnd, AHiveFolderThatMayNotBeWrittenEndsTheRunWithMinusOneAndKeepsTheFile) {
  if (geteuid() != 0 || access("/usr/bin/setpriv", X_OK) != 0) {
    GTEST_SKIP() << "needs root and setpriv to run tolbrisk as an unprivileged user";
  }
  const std::string old = "Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT\\Directory\\shell]\n";
  writeFile(hive, old);
  writeFile(hive.string() + ".lock", "");
  for (const fs::path& file : {hive, fs::path(hive.string() + ".lock")}) {
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                              fs::perms::group_write | fs::perms::others_read | fs::perms::others_write);
  }
  fs::permissions(data.path, fs::perms::owner_all | fs::perms::others_exec);
  fs::permissions(hive.parent_path(), fs::perms::owner_read | fs::perms::owner_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
  ProgramRun run = registration({});
  run.program = "/usr/bin/setpriv";
  run.arguments = {"--reuid=65534", "--regid=65534",   "--clear-groups",
                   tolbriskPath(),  "-eRename photos", "-p"};
  run.input = "y";
  const ProgramResult result = runProgram(run);
  EXPECT_EQ(fromPrompt(result.output), kPrompt +
                                           "yCreating key\nFailed to open ClassesRoot\\Directory\\shell\n" +
                                           hive.parent_path().string() + ": Permission denied\n");
  EXPECT_EQ(result.exitCode, kEndRun);
  EXPECT_EQ(readFile(hive), old);
}

// A tmpfs of its own, so small that the test can fill it.
struct FullDisk {
  fs::path path;
  std::string skipReason;
  explicit FullDisk(const fs::path& at) {
    fs::create_directories(at);
    if (geteuid() != 0) {
      skipReason = "mounting a tmpfs takes root";
    } else if (mount("tmpfs", at.c_str(), "tmpfs", 0, "size=64k") != 0) {
      skipReason = std::string("mounting a tmpfs failed: ") + std::strerror(errno);
    } else {
      path = at;
    }
  }
  ~FullDisk() {
    if (!path.empty()) umount2(path.c_str(), MNT_DETACH);
  }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

  // Writes a file until the disk has no room left.
  void fill() const {
    std::FILE* filler = std::fopen((path / "filler").c_str(), "w");
    const std::string block(4096, 'x');
    while (std::fwrite(block.data(), 1, block.size(), filler) == block.size() && std::fflush(filler) == 0) {
    }
    std::fclose(filler);
  }
};

TEST_F(MenuEndToEnd, AHiveThatCannotBeSavedOnAFullDiskEndsTheRunWithMinusOneAndKeepsTheOldFile) {
  const FullDisk disk(data.path / "tolbrisk");
  if (!disk.skipReason.empty()) GTEST_SKIP() << disk.skipReason;
  const std::string old = "Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT\\Directory\\shell]\n";
  writeFile(hive, old);
  writeFile(hive.string() + ".lock", "");
  disk.fill();
  ProgramRun run = registration(kPhotoArguments);
  run.arguments.push_back("-p");
  run.input = "y";
  const ProgramResult result = runProgram(run);
  EXPECT_TRUE(result.output.ends_with("\n\nFailed to save the registry: " + hive.string() +
                                      ": No space left on device\n"))
      << result.output;
  EXPECT_EQ(result.exitCode, kEndRun);
  EXPECT_EQ(readFile(hive), old);
  EXPECT_FALSE(fs::exists(hive.string() + ".tolbrisk-saving"));
}

TEST_F(MenuEndToEnd, RegistrationModeListsThePatternsFirstAndRenamesNothing) {
  ScratchFolder photos;
  writeFile(photos.path / "IMG_0042.JPG", "");
  ProgramRun run =
      registration({"-i" + photos.path.string(), "-eRename photos", "-r0iIMG", "-r0oPHOTO", "-p"});
  run.input = "n";
  const ProgramResult result = runProgram(run);
  EXPECT_EQ(result.output,
            "Tolbrisk v1.5 Copyright (c) 2026 the Tolbrisk authors\n"
            "Not waiting for keypress when done\n"
            "RegEx 1: IMG => PHOTO\n" +
                kPrompt + "n");
  EXPECT_TRUE(fs::exists(photos.path / "IMG_0042.JPG")) << "the -i folder was processed";
}

TEST_F(MenuEndToEnd, PipedInputAnswersThePromptAndItsEndDeclines) {
  ProgramRun run = registration({"-eRename photos", "-p"});
  run.input = "y";
  ProgramResult result = runProgram(run);
  EXPECT_EQ(fromPrompt(result.output).substr(0, kPrompt.size() + 14), kPrompt + "yCreating key\n");
  EXPECT_TRUE(fs::exists(hive));

  fs::remove_all(data.path / "tolbrisk");
  run.input = "";
  result = runProgram(run);
  EXPECT_EQ(fromPrompt(result.output), kPrompt);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_FALSE(fs::exists(hive));
}

TEST_F(MenuEndToEnd, RegistrationsRunningAtOnceKeepEachOthersEntries) {
  constexpr int kEach = 8;
  auto registerSeveral = [this](char who) {
    for (int i = 0; i < kEach; ++i) {
      ProgramRun run = registration({std::string("-eEntry ") + who + std::to_string(i), "-p"});
      run.input = "y";
      runProgram(run);
    }
  };
  std::future<void> first = std::async(std::launch::async, registerSeveral, 'a');
  std::future<void> second = std::async(std::launch::async, registerSeveral, 'b');
  first.get();
  second.get();
  const std::string saved = readFile(hive);
  for (char who : {'a', 'b'}) {
    for (int i = 0; i < kEach; ++i) {
      const std::string entry = std::string("Entry ") + who + std::to_string(i);
      EXPECT_NE(saved.find("[" + kShell + entry + "]\n@=\"" + entry + "\"\n\n[" + kShell + entry +
                           "\\command]\n"),
                std::string::npos)
          << entry;
    }
  }
}

}  // namespace
}  // namespace tolbrisk::e2e
