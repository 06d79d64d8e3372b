// The registry outside Windows, on the real hive file in a folder of the test's own.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>

#include "program_runner.h"
#include "tolbrisk/platform/registry.h"
#include "tolbrisk/platform/text_encoding.h"

namespace tolbrisk {
namespace {

namespace fs = std::filesystem;

const std::string kHeader = "Windows Registry Editor Version 5.00\n";
const std::string kDefaultKeys =
    "\n[HKEY_CLASSES_ROOT\\Directory]\n\n[HKEY_CLASSES_ROOT\\Directory\\shell]\n";

using e2e::readFile;
using e2e::writeFile;

std::string utf8(const std::u16string& text) {
  return encodeUtf8Lossless(text);
}

class HiveTest : public ::testing::Test {
 protected:
  void SetUp() override { setenv("XDG_DATA_HOME", data.path.c_str(), 1); }

  RegKey openShell() {
    KeyOpening opening = openClassesRootKey(u"Directory\\shell");
    EXPECT_EQ(opening.status, OpenStatus::Opened) << utf8(opening.reason);
    return opening.key;
  }

  RegKey create(const RegKey& parent, std::u16string_view name) {
    KeyCreation created = createSubkey(parent, name);
    EXPECT_TRUE(created.key.has_value()) << utf8(created.reason);
    return created.key.value_or(RegKey{});
  }

  void set(const RegKey& key, std::u16string_view value) {
    const ValueSetting setting = setDefaultValue(key, value);
    EXPECT_TRUE(setting.stored) << utf8(setting.reason);
  }

  e2e::ScratchFolder data;
  fs::path folder = data.path / "tolbrisk";
  fs::path hive = folder / "HKEY_CLASSES_ROOT.reg";
};

TEST_F(HiveTest, WithoutAFileDirectoryAndShellExistAndNothingIsWrittenUntilAChange) {
  const RegKey shell = openShell();
  EXPECT_EQ(shell.fullName, u"HKEY_CLASSES_ROOT\\Directory\\shell");
  EXPECT_TRUE(fs::is_directory(folder));
  EXPECT_FALSE(fs::exists(hive));

  EXPECT_EQ(openClassesRootKey(u"Directory\\shell\\Rename photos").status, OpenStatus::NotThere);
  EXPECT_FALSE(fs::exists(hive));
}

TEST_F(HiveTest, KeysAreSavedInExportFormatWithQuotesAndBackslashesEscaped) {
  const RegKey entry = create(openShell(), u"Rename photos");
  set(entry, u"Rename photos");
  set(create(entry, u"command"), u"\"/opt/tolbrisk\" -i\"%1\" -r0i\\d+ -r0o$1");
  EXPECT_EQ(readFile(hive), kHeader + kDefaultKeys +
                                "\n[HKEY_CLASSES_ROOT\\Directory\\shell\\Rename photos]\n"
                                "@=\"Rename photos\"\n"
                                "\n[HKEY_CLASSES_ROOT\\Directory\\shell\\Rename photos\\command]\n"
                                "@=\"\\\"/opt/tolbrisk\\\" -i\\\"%1\\\" -r0i\\\\d+ -r0o$1\"\n");
}

TEST_F(HiveTest, NamesCompareIgnoringCaseAndKeepTheCaseTheyWereCreatedWith) {
  const std::string stored = kHeader +
                             "\n[HKEY_CLASSES_ROOT\\Directory]\n"
                             "\n[HKEY_CLASSES_ROOT\\Directory\\Shell]\n"
                             "\n[HKEY_CLASSES_ROOT\\Directory\\Shell\\Rename Photos]\n@=\"old\"\n"
                             "\n[HKEY_CLASSES_ROOT\\Directory\\Shell\\Zzz]\n";
  writeFile(hive, stored);

  const RegKey entry = create(openShell(), u"rename PHOTOS");
  EXPECT_EQ(entry.fullName, u"HKEY_CLASSES_ROOT\\Directory\\shell\\rename PHOTOS")
      << "the program's own case";
  EXPECT_EQ(readFile(hive), stored) << "opening an existing key changes nothing";

  set(entry, u"new");
  set(create(entry, u"Nested\\Deeper"), u"x");
  EXPECT_EQ(readFile(hive),
            kHeader +
                "\n[HKEY_CLASSES_ROOT\\Directory]\n"
                "\n[HKEY_CLASSES_ROOT\\Directory\\Shell]\n"
                "\n[HKEY_CLASSES_ROOT\\Directory\\Shell\\Rename Photos]\n@=\"new\"\n"
                "\n[HKEY_CLASSES_ROOT\\Directory\\Shell\\Rename Photos\\Nested]\n"
                "\n[HKEY_CLASSES_ROOT\\Directory\\Shell\\Rename Photos\\Nested\\Deeper]\n@=\"x\"\n"
                "\n[HKEY_CLASSES_ROOT\\Directory\\Shell\\Zzz]\n");
}

TEST_F(HiveTest, ASaveKeepsEveryOtherKeyAndValueAsItWas) {
  // A value may span lines, even one that looks like a key; a file with Windows line ends reads too (and is
  // saved with LF).
  writeFile(hive,
            "Windows Registry Editor Version 5.00\r\n\r\n"
            "[HKEY_CLASSES_ROOT\\Directory\\shell\\Multi]\r\n"
            "@=\"first\n[HKEY_CLASSES_ROOT\\\\x]\nsecond \\\"q\\\"\"\r\n");
  set(create(openShell(), u"Other"), u"");
  EXPECT_EQ(readFile(hive), kHeader + kDefaultKeys +
                                "\n[HKEY_CLASSES_ROOT\\Directory\\shell\\Multi]\n"
                                "@=\"first\n[HKEY_CLASSES_ROOT\\\\x]\nsecond \\\"q\\\"\"\n"
                                "\n[HKEY_CLASSES_ROOT\\Directory\\shell\\Other]\n@=\"\"\n");
}

TEST_F(HiveTest, AFileWithoutTheShellKeyHasNoShellKey) {
  writeFile(hive, kHeader + "\n[HKEY_CLASSES_ROOT\\Directory]\n\n[HKEY_CLASSES_ROOT\\Drive\\shell]\n");
  EXPECT_EQ(openClassesRootKey(u"Directory\\shell").status, OpenStatus::NotThere);
  EXPECT_EQ(openClassesRootKey(u"DRIVE\\Shell").status, OpenStatus::Opened);
}

struct BrokenCase {
  const char* what;
  std::string bytes;
  std::string reason;  // after the file's path
};

TEST_F(HiveTest, AFileThatCannotBeParsedIsNeverOverwritten) {
  const BrokenCase cases[] = {
      {"empty file", "", " line 1: the first line is not \"Windows Registry Editor Version 5.00\""},
      {"other header", "REGEDIT4\n",
       " line 1: the first line is not \"Windows Registry Editor Version 5.00\""},
      {"stray line", kHeader + "\n[HKEY_CLASSES_ROOT\\a]\njunk\n",
       " line 4: neither a [key name], a default value @=\"...\" nor an empty line"},
      {"named value", kHeader + "[HKEY_CLASSES_ROOT\\a]\n\"n\"=\"v\"\n",
       " line 3: neither a [key name], a default value @=\"...\" nor an empty line"},
      {"unclosed key", kHeader + "[HKEY_CLASSES_ROOT\\a\n",
       " line 2: neither a [key name], a default value @=\"...\" nor an empty line"},
      {"key of another hive", kHeader + "[HKEY_CURRENT_USER\\a]\n",
       " line 2: not the name of a key below HKEY_CLASSES_ROOT"},
      {"empty key name", kHeader + "[HKEY_CLASSES_ROOT\\a\\\\b]\n",
       " line 2: not the name of a key below HKEY_CLASSES_ROOT"},
      {"value before any key", kHeader + "@=\"v\"\n", " line 2: a value before the first key"},
      {"unclosed value", kHeader + "[HKEY_CLASSES_ROOT\\a]\n@=\"v\n\n",
       " line 3: the value has no closing quote"},
      {"unknown escape", kHeader + "[HKEY_CLASSES_ROOT\\a]\n@=\"a\nb\\n\"\n",
       " line 4: a backslash in the value that is not \\\\ or \\\""},
      {"text after the value", kHeader + "[HKEY_CLASSES_ROOT\\a]\n@=\"a\nb\" x\n",
       " line 4: text after the closing quote of the value"},
  };
  for (const BrokenCase& c : cases) {
    writeFile(hive, c.bytes);
    const KeyOpening opening = openClassesRootKey(u"Directory\\shell");
    EXPECT_EQ(opening.status, OpenStatus::Unreadable) << c.what;
    EXPECT_EQ(utf8(opening.reason), hive.string() + c.reason) << c.what;

    const RegKey shell{u"HKEY_CLASSES_ROOT\\Directory\\shell", nullptr};
    EXPECT_FALSE(createSubkey(shell, u"x").key.has_value()) << c.what;
    EXPECT_FALSE(setDefaultValue(shell, u"x").stored) << c.what;
    EXPECT_EQ(readFile(hive), c.bytes) << c.what;
  }
}

TEST_F(HiveTest, AFileThatCannotBeReadIsUnreadableAndAFolderInTheWayRefused) {
  fs::create_directories(hive);
  const KeyOpening unreadable = openClassesRootKey(u"Directory\\shell");
  EXPECT_EQ(unreadable.status, OpenStatus::Unreadable);
  EXPECT_EQ(utf8(unreadable.reason), hive.string() + ": Is a directory");
  EXPECT_TRUE(fs::is_directory(hive));

  fs::remove_all(folder);
  writeFile(folder, "not a folder");
  const KeyOpening refused = openClassesRootKey(u"Directory\\shell");
  EXPECT_EQ(refused.status, OpenStatus::Refused);
  EXPECT_EQ(utf8(refused.reason), folder.string() + ": Not a directory");
}

TEST_F(HiveTest, KeyNamesThatTheFileCannotHoldAreRefused) {
  const RegKey shell = openShell();
  for (std::u16string_view name : {u"", u"a\\\\b", u"\\a", u"a\\", u"two\nlines"}) {
    const KeyCreation created = createSubkey(shell, name);
    EXPECT_FALSE(created.key.has_value()) << utf8(std::u16string(name));
    EXPECT_EQ(created.reason, u"a key name can be neither empty nor hold a line break");
  }
  EXPECT_FALSE(fs::exists(hive));
}

TEST_F(HiveTest, TheFolderFollowsXdgDataHomeOrElseHome) {
  e2e::ScratchFolder home;
  setenv("HOME", home.path.c_str(), 1);
  for (const char* xdg : {static_cast<const char*>(nullptr), "", "relative/path"}) {
    if (xdg == nullptr) {
      unsetenv("XDG_DATA_HOME");
    } else {
      setenv("XDG_DATA_HOME", xdg, 1);
    }
    create(openShell(), u"Entry");
  }
  EXPECT_TRUE(fs::exists(home.path / ".local/share/tolbrisk/HKEY_CLASSES_ROOT.reg"));
  EXPECT_FALSE(fs::exists(hive));
  EXPECT_FALSE(fs::exists("relative"));
}

TEST_F(HiveTest, EverySaveReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  create(openShell(), u"First");
  const std::string before = readFile(hive);
  const fs::path earlier = data.path / "earlier-hive";
  fs::create_hard_link(hive, earlier);  // the old file, as a reader that opened it still sees it

  set(create(openShell(), u"Second"), u"2");
  EXPECT_EQ(readFile(earlier), before) << "the old file was written in place";
  EXPECT_NE(readFile(hive), before);
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"HKEY_CLASSES_ROOT.reg", "HKEY_CLASSES_ROOT.reg.lock"}));
}

TEST_F(HiveTest, AChangeWaitsForTheLockThatAnotherRunHolds) {
  openShell();  // creates the folder and the lock file
  const int lock = open((folder / "HKEY_CLASSES_ROOT.reg.lock").c_str(), O_RDWR);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  std::future<KeyCreation> creation = std::async(std::launch::async, [] {
    return createSubkey(RegKey{u"HKEY_CLASSES_ROOT\\Directory\\shell", nullptr}, u"Waiting");
  });
  EXPECT_EQ(creation.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  EXPECT_FALSE(fs::exists(hive));
  close(lock);
  EXPECT_TRUE(creation.get().key.has_value());
  EXPECT_NE(readFile(hive).find("[HKEY_CLASSES_ROOT\\Directory\\shell\\Waiting]"), std::string::npos);
}

TEST_F(HiveTest, RunsAtTheSameTimeKeepEachOthersKeys) {
  constexpr int kRuns = 4, kKeysEach = 25;
  std::vector<pid_t> runs;
  for (int run = 0; run < kRuns; ++run) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool allStored = true;
      for (int k = 0; k < kKeysEach; ++k) {
        const std::string name = "Run " + std::to_string(run) + " key " + std::to_string(k);
        const KeyCreation created =
            createSubkey(openClassesRootKey(u"Directory\\shell").key, decodeUtf8Lossless(name));
        allStored =
            allStored && created.key && setDefaultValue(*created.key, decodeUtf8Lossless(name)).stored;
      }
      _exit(allStored ? 0 : 1);
    }
    runs.push_back(pid);
  }
  for (pid_t pid : runs) {
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string saved = readFile(hive);
  for (int run = 0; run < kRuns; ++run) {
    for (int k = 0; k < kKeysEach; ++k) {
      const std::string name = "Run " + std::to_string(run) + " key " + std::to_string(k);
      EXPECT_NE(saved.find("[HKEY_CLASSES_ROOT\\Directory\\shell\\" + name + "]\n@=\"" + name + "\"\n"),
                std::string::npos)
          << name;
    }
  }
}

}  // namespace
}  // namespace tolbrisk
