// The registry outside Windows, on the real hive file in a folder of the test's own.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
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

std::vector<std::string> namesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

ino_t inodeOf(const fs::path& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_ino;
}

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

  // One opening: an entry with its value and a command key with its own, as -e writes them.
  void addEntry(std::u16string_view name) {
    RegKey shell = openShell();
    RegKey entry = create(shell, name);
    set(entry, name);
    RegKey command = create(entry, u"command");
    set(command, u"c");
    closeAll({&command, &entry, &shell});
  }

  // Closes the keys of one opening in the order given: the last one saves.
  void closeAll(std::initializer_list<RegKey*> keys) {
    for (RegKey* key : keys) {
      const KeyClosing closing = closeRegKey(*key);
      EXPECT_TRUE(closing.saved) << utf8(closing.reason);
    }
  }

  e2e::ScratchFolder data;
  fs::path folder = data.path / "tolbrisk";
  fs::path hive = folder / "HKEY_CLASSES_ROOT.reg";
};

TEST_F(HiveTest, WithoutAFileDirectoryAndShellExistAndNothingIsWrittenUntilAChange) {
  RegKey shell = openShell();
  EXPECT_EQ(shell.fullName, u"HKEY_CLASSES_ROOT\\Directory\\shell");
  EXPECT_TRUE(fs::is_directory(folder));
  closeAll({&shell});
  EXPECT_FALSE(fs::exists(hive));

  EXPECT_EQ(openClassesRootKey(u"Directory\\shell\\Rename photos").status, OpenStatus::NotThere);
  EXPECT_FALSE(fs::exists(hive));
}

TEST_F(HiveTest, AllChangesAreSavedAtOnceInExportFormatWithQuotesAndBackslashesEscaped) {
  RegKey shell = openShell();
  RegKey entry = create(shell, u"Rename photos");
  set(entry, u"Rename photos");
  RegKey command = create(entry, u"command");
  set(command, u"\"/opt/tolbrisk\" -i\"%1\" -r0i\\d+ -r0o$1");
  closeAll({&command, &entry});
  EXPECT_FALSE(fs::exists(hive)) << "saved before the last key closed";
  closeAll({&shell});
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
  const ino_t before = inodeOf(hive);

  RegKey shell = openShell();
  RegKey entry = create(shell, u"rename PHOTOS");
  EXPECT_EQ(entry.fullName, u"HKEY_CLASSES_ROOT\\Directory\\shell\\rename PHOTOS")
      << "the program's own case";
  closeAll({&entry, &shell});
  EXPECT_EQ(inodeOf(hive), before) << "opening an existing key saves nothing";

  shell = openShell();
  entry = create(shell, u"rename PHOTOS");
  set(entry, u"new");
  RegKey deeper = create(entry, u"Nested\\Deeper");
  set(deeper, u"x");
  closeAll({&shell, &deeper, &entry});
  EXPECT_EQ(readFile(hive),
            kHeader +
                "\n[HKEY_CLASSES_ROOT\\Directory]\n"
                "\n[HKEY_CLASSES_ROOT\\Directory\\Shell]\n"
                "\n[HKEY_CLASSES_ROOT\\Directory\\Shell\\Rename Photos]\n@=\"new\"\n"
                "\n[HKEY_CLASSES_ROOT\\Directory\\Shell\\Rename Photos\\Nested]\n"
                "\n[HKEY_CLASSES_ROOT\\Directory\\Shell\\Rename Photos\\Nested\\Deeper]\n@=\"x\"\n"
                "\n[HKEY_CLASSES_ROOT\\Directory\\Shell\\Zzz]\n");
}

// A file edited by hand or by another tool: its keys out of the tree's order, keys it only
// implies (Directory and shell here), Windows line ends, a value over lines that looks like a
// key. A save writes it back as it was but for the value changed in its place and the keys
// added after the last key before them in the tree, with the file's own line ends.
TEST_F(HiveTest, ASaveWritesTheFileBackAsItWasButForTheChanges) {
  const std::string kept =
      "Windows Registry Editor Version 5.00\r\n\r\n"
      "[HKEY_CLASSES_ROOT\\Directory\\shell\\Multi]\r\n"
      "@=\"first\n[HKEY_CLASSES_ROOT\\\\x]\nsecond \\\"q\\\"\"\r\n\r\n\r\n"
      "[HKEY_CLASSES_ROOT\\Drive\\shell\\Other]\r\n";
  const std::string valued = "[HKEY_CLASSES_ROOT\\Directory\\shell\\Valued]\r\n";
  const std::string after = "\r\n[HKEY_CLASSES_ROOT\\Directory\\Shell\\Multi\\Below]\r\n";
  writeFile(hive, kept + valued + "@=\"old\"\r\n" + after);
  RegKey shell = openShell();
  RegKey added = create(shell, u"Added");
  set(added, u"");
  RegKey valuedKey = create(shell, u"VALUED");
  set(valuedKey, u"new \"one\"");
  closeAll({&added, &valuedKey, &shell});
  EXPECT_EQ(readFile(hive), kept + valued + "@=\"new \\\"one\\\"\"\r\n" +
                                "\r\n[HKEY_CLASSES_ROOT\\Directory\\shell\\Added]\r\n@=\"\"\r\n" + after);
}

// Two shapes a file edited by hand takes: no line end after its last line, and a key the
// entry sets a value on that the file only implies (it lists only the key below it).
TEST_F(HiveTest, AValueOnAnImpliedKeyAndAFileWithoutItsLastLineEndAreWrittenWhole) {
  const std::string shell = "[HKEY_CLASSES_ROOT\\Directory\\shell]";
  writeFile(hive, kHeader + "\n" + shell);
  addEntry(u"First");
  EXPECT_EQ(readFile(hive), kHeader + "\n" + shell +
                                "\n\n[HKEY_CLASSES_ROOT\\Directory\\shell\\First]\n@=\"First\"\n"
                                "\n[HKEY_CLASSES_ROOT\\Directory\\shell\\First\\command]\n@=\"c\"\n");

  const std::string command = "\n[HKEY_CLASSES_ROOT\\Directory\\shell\\Second\\command]\n@=\"old\"\n";
  writeFile(hive, kHeader + command);
  addEntry(u"Second");
  EXPECT_EQ(readFile(hive), kHeader + "\n[HKEY_CLASSES_ROOT\\Directory\\shell\\Second]\n@=\"Second\"\n" +
                                "\n[HKEY_CLASSES_ROOT\\Directory\\shell\\Second\\command]\n@=\"c\"\n");
}

// A file of many keys deep below keys it does not list grew 30 times in one save once every
// key above them was written out, and the next opening refused it as too large.
TEST_F(HiveTest, KeysAFileOnlyImpliesStayImpliedSoASaveAddsOnlyTheEntry) {
  const std::string shell = kHeader + "\n[HKEY_CLASSES_ROOT\\Directory\\shell]\n";
  std::string deep;
  for (int key = 0; key < 2200; ++key) {
    std::string name = "HKEY_CLASSES_ROOT\\Deep" + std::to_string(key % 44);
    for (int level = 1; level < 50; ++level) name += "\\" + std::to_string(level % 10);
    deep += "\n[" + name + "\\k" + std::to_string(key) + "]\n@=\"v\"\n";
  }
  writeFile(hive, shell + deep);
  const auto entry = [](const std::string& name) {
    const std::string key = "[HKEY_CLASSES_ROOT\\Directory\\shell\\" + name;
    return "\n" + key + "]\n@=\"" + name + "\"\n\n" + key + "\\command]\n@=\"c\"\n";
  };
  addEntry(u"First");
  EXPECT_EQ(readFile(hive), shell + entry("First") + deep);
  addEntry(u"Second");
  EXPECT_EQ(readFile(hive), shell + entry("First") + entry("Second") + deep);
}

// The next opening refuses a file above 8 MiB: a save that would make one is refused, and the
// file stays as it was, still read.
TEST_F(HiveTest, ASaveThatWouldMakeTheFileTooLargeToReadIsRefused) {
  const std::string entry =
      "\n[HKEY_CLASSES_ROOT\\Directory\\shell\\e]\n@=\"" + std::string(1000, 'v') + "\"\n";
  std::string full = kHeader + kDefaultKeys;
  while (full.size() + entry.size() <= 8 * 1024 * 1024 - 200) full += entry;
  writeFile(hive, full);
  RegKey shell = openShell();
  RegKey added = create(shell, u"Added");
  set(added, std::u16string(2000, u'x'));
  closeRegKey(added);
  const KeyClosing closing = closeRegKey(shell);
  EXPECT_FALSE(closing.saved);
  EXPECT_EQ(utf8(closing.reason), hive.string() + ": would be larger than the 8 MiB a hive file may hold");
  EXPECT_EQ(readFile(hive), full);
  addEntry(u"Small");
  EXPECT_NE(readFile(hive).find("[HKEY_CLASSES_ROOT\\Directory\\shell\\Small]"), std::string::npos);
}

TEST_F(HiveTest, AFileWithoutTheShellKeyHasNoShellKey) {
  writeFile(hive, kHeader + "\n[HKEY_CLASSES_ROOT\\Directory]\n\n[HKEY_CLASSES_ROOT\\Drive\\shell]\n");
  EXPECT_EQ(openClassesRootKey(u"Directory\\shell").status, OpenStatus::NotThere);
  KeyOpening drive = openClassesRootKey(u"DRIVE\\Shell");
  EXPECT_EQ(drive.status, OpenStatus::Opened);
  closeAll({&drive.key});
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

    EXPECT_EQ(readFile(hive), c.bytes) << c.what;
  }
}

// None of these is waited on or read into memory: a FIFO would block an open for reading
// until a writer came, and /dev/zero never ends.
TEST_F(HiveTest, OnlyARegularFileOfASaneSizeIsReadAndNothingElseIsTouched) {
  fs::create_directories(folder);
  const struct {
    const char* what;
    std::function<void()> make;
    std::string reason;
  } cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(hive.c_str(), 0600), 0); }, ": not a regular file"},
      {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", hive); }, ": not a regular file"},
      {"a folder", [&] { fs::create_directory(hive); }, ": not a regular file"},
      {"a file above 8 MiB", [&] { writeFile(hive, kHeader + std::string(8 * 1024 * 1024, '\n')); },
       ": larger than the 8 MiB a hive file may hold"},
  };
  for (const auto& c : cases) {
    fs::remove_all(hive);
    c.make();
    const auto type = fs::symlink_status(hive).type();
    std::future<KeyOpening> opening =
        std::async(std::launch::async, [] { return openClassesRootKey(u"Directory\\shell"); });
    ASSERT_EQ(opening.wait_for(std::chrono::seconds(10)), std::future_status::ready) << c.what;
    const KeyOpening opened = opening.get();
    EXPECT_EQ(opened.status, OpenStatus::Unreadable) << c.what;
    EXPECT_EQ(utf8(opened.reason), hive.string() + c.reason) << c.what;
    EXPECT_EQ(fs::symlink_status(hive).type(), type) << c.what;
  }
}

TEST_F(HiveTest, AFileInTheWayOfTheFolderIsRefused) {
  writeFile(folder, "not a folder");
  const KeyOpening refused = openClassesRootKey(u"Directory\\shell");
  EXPECT_EQ(refused.status, OpenStatus::Refused);
  EXPECT_EQ(utf8(refused.reason), folder.string() + ": Not a directory");
}

TEST_F(HiveTest, KeyNamesThatTheFileCannotHoldAreRefused) {
  RegKey shell = openShell();
  for (std::u16string_view name : {u"", u"a\\\\b", u"\\a", u"a\\", u"two\nlines"}) {
    const KeyCreation created = createSubkey(shell, name);
    EXPECT_FALSE(created.key.has_value()) << utf8(std::u16string(name));
    EXPECT_EQ(created.reason, u"a key name can be neither empty nor hold a line break");
  }
  closeAll({&shell});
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
    RegKey shell = openShell();
    RegKey entry = create(shell, u"Entry");
    closeAll({&entry, &shell});
  }
  EXPECT_TRUE(fs::exists(home.path / ".local/share/tolbrisk/HKEY_CLASSES_ROOT.reg"));
  EXPECT_FALSE(fs::exists(hive));
  EXPECT_FALSE(fs::exists("relative"));
}

// A run killed after writing its temporary file leaves it there; the next save replaces it and
// leaves none of its own.
TEST_F(HiveTest, EverySaveReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  addEntry(u"First");
  const std::string before = readFile(hive);
  const fs::path earlier = data.path / "earlier-hive";
  fs::create_hard_link(hive, earlier);  // the old file, as a reader that opened it still sees it
  writeFile(folder / "HKEY_CLASSES_ROOT.reg.tolbrisk-saving", "half of a stopped run's save");

  addEntry(u"Second");
  EXPECT_EQ(readFile(earlier), before) << "the old file was written in place";
  EXPECT_NE(readFile(hive).find("Second"), std::string::npos);
  EXPECT_EQ(namesIn(folder),
            (std::vector<std::string>{"HKEY_CLASSES_ROOT.reg", "HKEY_CLASSES_ROOT.reg.lock"}));
}

// A dotfile manager's link stays a link: the file it leads to is replaced, in its own folder,
// and keeps its permissions.
TEST_F(HiveTest, AHiveFileThatIsALinkIsSavedWhereItLeads) {
  const fs::path dotfiles = data.path / "dotfiles";
  fs::create_directories(dotfiles);
  fs::create_directories(folder);
  writeFile(dotfiles / "hive.reg", kHeader + kDefaultKeys);
  fs::permissions(dotfiles / "hive.reg",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("../dotfiles/hive.reg", hive);

  addEntry(u"Linked");
  EXPECT_EQ(fs::read_symlink(hive), "../dotfiles/hive.reg");
  EXPECT_NE(readFile(dotfiles / "hive.reg").find("[HKEY_CLASSES_ROOT\\Directory\\shell\\Linked]"),
            std::string::npos);
  EXPECT_EQ(fs::status(dotfiles / "hive.reg").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(namesIn(dotfiles), (std::vector<std::string>{"hive.reg"}));
}

TEST_F(HiveTest, AnOpeningWaitsForTheLockThatAnotherRunHolds) {
  addEntry(u"First");  // creates the folder and the lock file
  const int lock = open((folder / "HKEY_CLASSES_ROOT.reg.lock").c_str(), O_RDWR);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  std::future<void> adding = std::async(std::launch::async, [this] { addEntry(u"Waiting"); });
  EXPECT_EQ(adding.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  EXPECT_EQ(readFile(hive).find("Waiting"), std::string::npos);
  close(lock);
  adding.get();
  EXPECT_NE(readFile(hive).find("[HKEY_CLASSES_ROOT\\Directory\\shell\\Waiting]"), std::string::npos);
}

TEST_F(HiveTest, RunsAtTheSameTimeKeepEachOthersKeys) {
  constexpr int kRuns = 4, kKeysEach = 25;
  std::vector<pid_t> runs;
  for (int run = 0; run < kRuns; ++run) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      for (int k = 0; k < kKeysEach; ++k) {
        addEntry(decodeUtf8Lossless("Run " + std::to_string(run) + " key " + std::to_string(k)));
      }
      _exit(::testing::Test::HasFailure() ? 1 : 0);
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
      EXPECT_NE(saved.find("[HKEY_CLASSES_ROOT\\Directory\\shell\\" + name + "]\n@=\"" + name +
                           "\"\n\n[HKEY_CLASSES_ROOT\\Directory\\shell\\" + name + "\\command]\n@=\"c\"\n"),
                std::string::npos)
          << name;
    }
  }
}

}  // namespace
}  // namespace tolbrisk
