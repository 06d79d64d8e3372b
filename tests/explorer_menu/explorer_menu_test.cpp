// The registration flow and the key writer, on the recording console and the fake registry.
#include "tolbrisk/explorer_menu/explorer_menu.h"

#include <gtest/gtest.h>

#include "fake_registry.h"
#include "recording_console.h"
#include "tolbrisk/platform/process_info.h"
#include "tolbrisk/platform/text_encoding.h"

namespace tolbrisk {
namespace {

using testing::fakeRegistry;
using testing::recordedOutput;
using testing::scriptedKeys;

const std::u16string kShell = u"HKEY_CLASSES_ROOT\\Directory\\shell";
const std::u16string kPrompt = u"Create registry entry: 'Rename photos'?\n[Y]es / [N]o\n";

class MenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::resetConsole();
    fakeRegistry() = {};
  }

  MenuOutcome registerEntry(std::u16string name, std::vector<Key> keys) {
    RunSettings settings;
    settings.makeMenuEntry = true;
    settings.menuEntryName = std::move(name);
    scriptedKeys().assign(keys.begin(), keys.end());
    return registerMenuEntry(settings, cmdArgs);
  }

  std::vector<std::u16string> cmdArgs{u"-eRename photos", u"-s", u"-r0iIMG_([0-9]+).JPG",
                                      u"-r0oPhoto$1.jpg"};
};

std::u16string quotedExecutable() {
  return u"\"" + executablePath().path + u"\"";
}

TEST_F(MenuTest, ConfirmedEntryEchoesBothKeysAndStoresTheRewrittenCommand) {
  EXPECT_EQ(registerEntry(u"Rename photos", {Key::Y}), MenuOutcome::Returned);

  const std::u16string command = quotedExecutable() + u" -i\"%1\" -s -r0iIMG_([0-9]+).JPG -r0oPhoto$1.jpg";
  EXPECT_EQ(recordedOutput(), kPrompt +
                                  u"Creating key\n"
                                  u"[HKEY_CLASSES_ROOT\\Directory\\shell\\Rename photos]\n"
                                  u"@=Rename photos\n"
                                  u"\n"
                                  u"[HKEY_CLASSES_ROOT\\Directory\\shell\\Rename photos\\command]\n"
                                  u"@=" +
                                  command +
                                  u"\n"
                                  u"\n");
  const std::map<std::u16string, std::optional<std::u16string>> keys{
      {kShell + u"\\Rename photos", u"Rename photos"},
      {kShell + u"\\Rename photos\\command", command},
  };
  EXPECT_EQ(fakeRegistry().keys, keys);
  // main's list itself is rewritten, not a copy of it.
  EXPECT_EQ(cmdArgs.front(), u"-i\"%1\"");
}

TEST_F(MenuTest, NamesShorterThanTwoCharactersAreRefusedWithoutAPrompt) {
  for (const std::u16string name : {u"", u"R"}) {
    SetUp();
    EXPECT_EQ(registerEntry(name, {Key::Y}), MenuOutcome::Returned);
    EXPECT_EQ(recordedOutput(), u"Please supply menu entry name: -e<Name>\n");
    EXPECT_EQ(scriptedKeys().size(), 1u) << "no key is read";
    EXPECT_TRUE(fakeRegistry().keys.empty());
  }
  SetUp();
  EXPECT_EQ(registerEntry(u"Ab", {Key::N}), MenuOutcome::Returned);
  EXPECT_EQ(recordedOutput(), u"Create registry entry: 'Ab'?\n[Y]es / [N]o\n");
}

TEST_F(MenuTest, NEscapeAndTheEndOfInputDeclineWithoutWritingAnything) {
  const std::vector<std::u16string> before = cmdArgs;
  for (Key key : {Key::N, Key::Escape, Key::EndOfInput}) {
    SetUp();
    EXPECT_EQ(registerEntry(u"Rename photos", {key}), MenuOutcome::Returned);
    EXPECT_EQ(recordedOutput(), kPrompt);
    EXPECT_TRUE(fakeRegistry().keys.empty());
    EXPECT_EQ(cmdArgs, before);
  }
}

TEST_F(MenuTest, AnyOtherKeyAsksAgainWithBothLines) {
  registerEntry(u"Rename photos", {Key::Other, Key::Other, Key::N});
  EXPECT_EQ(recordedOutput(), kPrompt + kPrompt + kPrompt);
}

struct RewriteCase {
  const char* what;
  std::vector<std::u16string> cmdArgs;
  std::u16string argumentLine;  // what follows the quoted executable and one space
};

TEST_F(MenuTest, RewriteHeedsLetterCaseAndEmptiedArgumentsKeepTheirPlace) {
  const RewriteCase cases[] = {
      {"-i first leaves a space at the start", {u"-iC:\\Photos", u"-eAb"}, u" -i\"%1\""},
      {"-i last leaves a space at the end", {u"-eAb", u"-iC:\\Photos"}, u"-i\"%1\" "},
      {"-i between leaves two spaces", {u"-s", u"-iC:\\Photos", u"-eAb"}, u"-s  -i\"%1\""},
      {"-e and the name as two arguments stay", {u"-e", u"Rename"}, u"-e Rename"},
      {"-E stays", {u"-EAb", u"-s"}, u"-EAb -s"},
      {"-I stays beside the inserted -i", {u"-eAb", u"-IC:\\Other"}, u"-i\"%1\" -IC:\\Other"},
      {"an -i argument that goes on with e is only emptied", {u"-ieAb"}, u""},
      {"empty arguments and a lone hyphen stay", {u"", u"-", u"-eAb"}, u" - -i\"%1\""},
      {"other arguments stay as handed over",
       {u"-eAb", u"-r0ia b", u"photos", u"--x"},
       u"-i\"%1\" -r0ia b photos --x"},
  };
  for (const RewriteCase& c : cases) {
    SetUp();
    cmdArgs = c.cmdArgs;
    registerEntry(u"Ab", {Key::Y});
    EXPECT_EQ(fakeRegistry().keys[kShell + u"\\Ab\\command"], quotedExecutable() + u" " + c.argumentLine)
        << c.what;
  }
}

struct ShellKeyCase {
  const char* what;
  OpenStatus status;
  std::u16string reason;
  std::u16string failureLines;
};

TEST_F(MenuTest, ShellKeyThatCannotBeOpenedEndsTheRunAfterCreatingKey) {
  const ShellKeyCase cases[] = {
      {"not there", OpenStatus::NotThere, u"", u"Failed to open ClassesRoot\\Directory\\shell\n"},
      {"refused", OpenStatus::Refused, u"Access is denied.",
       u"Failed to open ClassesRoot\\Directory\\shell\nAccess is denied.\n"},
      {"unreadable", OpenStatus::Unreadable, u"hive line 2: no key",
       u"Failed to read the registry: hive line 2: no key\n"},
  };
  for (const ShellKeyCase& c : cases) {
    SetUp();
    fakeRegistry().shellOpening = c.status;
    fakeRegistry().openReason = c.reason;
    EXPECT_EQ(registerEntry(u"Rename photos", {Key::Y}), MenuOutcome::EndRun) << c.what;
    EXPECT_EQ(recordedOutput(), kPrompt + u"Creating key\n" + c.failureLines) << c.what;
    EXPECT_TRUE(fakeRegistry().keys.empty()) << c.what;
  }
}

const std::u16string kUserShell = u"HKEY_CURRENT_USER\\Software\\Classes\\Directory\\shell";

TEST_F(MenuTest, AUserDeniedTheMachinesShellKeyGetsTheSameKeysInTheirOwnClasses) {
  fakeRegistry().shellOpening = OpenStatus::Denied;
  fakeRegistry().openReason = u"Access is denied.";
  EXPECT_EQ(registerEntry(u"Rename photos", {Key::Y}), MenuOutcome::Returned);

  const std::u16string command = quotedExecutable() + u" -i\"%1\" -s -r0iIMG_([0-9]+).JPG -r0oPhoto$1.jpg";
  EXPECT_EQ(recordedOutput(), kPrompt + u"Creating key\n[" + kUserShell +
                                  u"\\Rename photos]\n@=Rename photos\n\n[" + kUserShell +
                                  u"\\Rename photos\\command]\n@=" + command +
                                  u"\n\n"
                                  u"This entry is for this user only: writing "
                                  u"HKEY_CLASSES_ROOT\\Directory\\shell needs administrator rights\n");
  const std::map<std::u16string, std::optional<std::u16string>> keys{
      {kUserShell + u"\\Rename photos", u"Rename photos"},
      {kUserShell + u"\\Rename photos\\command", command},
  };
  EXPECT_EQ(fakeRegistry().keys, keys);
}

TEST_F(MenuTest, FailuresInTheUsersOwnClassesNameThemAndSayNothingOfAnEntryForTheUser) {
  struct Case {
    const char* what;
    OpenStatus userShell;
    std::u16string refusedKey;
    std::u16string failureLines;
  };
  const Case cases[] = {
      {"the user's shell key refused", OpenStatus::Refused, u"",
       u"Failed to open HKEY_CURRENT_USER\\Software\\Classes\\Directory\\shell\nAccess is denied.\n"},
      {"the entry's key refused", OpenStatus::Opened, kUserShell + u"\\Rename photos",
       u"Failed to create '" + kUserShell + u"\\Rename photos'\nAccess is denied.\n"},
  };
  for (const Case& c : cases) {
    SetUp();
    fakeRegistry().shellOpening = OpenStatus::Denied;
    fakeRegistry().userShellOpening = c.userShell;
    fakeRegistry().refuseToCreate = {c.refusedKey};
    EXPECT_EQ(registerEntry(u"Rename photos", {Key::Y}), MenuOutcome::EndRun) << c.what;
    EXPECT_EQ(recordedOutput(), kPrompt + u"Creating key\n" + c.failureLines) << c.what;
    EXPECT_TRUE(fakeRegistry().keys.empty()) << c.what;
  }
}

TEST_F(MenuTest, EntryKeyThatCannotBeCreatedStopsBeforeTheCommandKeyAndEndsTheRun) {
  fakeRegistry().refuseToCreate = {kShell + u"\\Rename photos"};
  EXPECT_EQ(registerEntry(u"Rename photos", {Key::Y}), MenuOutcome::EndRun);
  EXPECT_EQ(recordedOutput(), kPrompt +
                                  u"Creating key\n"
                                  u"Failed to create 'HKEY_CLASSES_ROOT\\Directory\\shell\\Rename photos'\n"
                                  u"Access is denied.\n");
  EXPECT_TRUE(fakeRegistry().keys.empty());
}

TEST_F(MenuTest, EntryKeyWhoseValueCannotBeSetStillGetsItsCommandKeyAndTheRunEnds) {
  fakeRegistry().refuseToSet = {kShell + u"\\Rename photos"};
  EXPECT_EQ(registerEntry(u"Rename photos", {Key::Y}), MenuOutcome::EndRun);
  EXPECT_NE(recordedOutput().find(u"[HKEY_CLASSES_ROOT\\Directory\\shell\\Rename photos]\n"
                                  u"@=Rename photos\n"
                                  u"\n"
                                  u"Failed to set value:\n"
                                  u"Rename photos\n"
                                  u"in registry:\n"
                                  u"HKEY_CLASSES_ROOT\\Directory\\shell\\Rename photos\n"
                                  u"Access is denied.\n"
                                  u"[HKEY_CLASSES_ROOT\\Directory\\shell\\Rename photos\\command]\n"),
            std::u16string::npos)
      << encodeUtf8Lossless(recordedOutput());
  EXPECT_TRUE(fakeRegistry().keys[kShell + u"\\Rename photos\\command"].has_value());
}

TEST_F(MenuTest, ChangesThatCannotBeKeptAreReportedAndEndTheRun) {
  for (const std::u16string& closing : {kShell + u"\\Rename photos\\command", kShell}) {
    SetUp();
    fakeRegistry().refuseToClose = {closing};
    EXPECT_EQ(registerEntry(u"Rename photos", {Key::Y}), MenuOutcome::EndRun);
    const std::u16string output = recordedOutput();
    EXPECT_TRUE(output.ends_with(u"\n\nFailed to save the registry: No space left on device\n"))
        << encodeUtf8Lossless(output);
  }
}

TEST(CreateRegKey, OverwritesAnExistingKeyAndEchoesAnEmptyValueAsABareEquals) {
  testing::resetConsole();
  fakeRegistry() = {};
  fakeRegistry().keys[kShell + u"\\Old"] = u"previous";
  const WrittenKey written = createRegKey(RegKey{kShell, nullptr}, u"Old", u"");
  ASSERT_TRUE(written.key.has_value());
  EXPECT_TRUE(written.written);
  EXPECT_EQ(written.key->fullName, kShell + u"\\Old");
  EXPECT_EQ(recordedOutput(), u"[HKEY_CLASSES_ROOT\\Directory\\shell\\Old]\n@=\n\n");
  EXPECT_EQ(fakeRegistry().keys[kShell + u"\\Old"], u"");
}

TEST(CreateRegKey, EchoesTheValueUnquotedAndShowsTheParentsNameAsGiven) {
  testing::resetConsole();
  fakeRegistry() = {};
  createRegKey(RegKey{u"HKEY_CLASSES_ROOT\\DIRECTORY\\Shell", nullptr}, u"a\\B", u"say \"hi\" \\ there");
  EXPECT_EQ(recordedOutput(), u"[HKEY_CLASSES_ROOT\\DIRECTORY\\Shell\\a\\B]\n@=say \"hi\" \\ there\n\n");
}

}  // namespace
}  // namespace tolbrisk
