// -u, -c and -t: each takes only its exact forms, in either letter case, and says so with its
// own line; -u notes the options that an undo cannot take.
#include <gtest/gtest.h>

#include <filesystem>

#include "recording_console.h"
#include "scratch_folder.h"
#include "tolbrisk/options/options.h"
#include "tolbrisk/platform/text_encoding.h"

namespace tolbrisk {
namespace {

RunSettings parse(const std::vector<std::u16string>& cmdArgs) {
  testing::resetConsole();
  return parseOptions(cmdArgs);
}

struct LetterCase {
  const char* what;
  std::vector<std::u16string> cmdArgs;
  bool undoing;
  std::u16string undoFile;
  bool confirmFirst;
  bool tallyAtEnd;
  std::u16string written;
};

TEST(NewLetters, TakeOnlyTheirExactFormsAndWriteTheirOwnLine) {
  const LetterCase cases[] = {
      {"undo with its file",
       {u"-urename.log"},
       true,
       u"rename.log",
       false,
       false,
       u"Undo from rename.log\n"},
      {"capital U", {u"-URename.log"}, true, u"Rename.log", false, false, u"Undo from Rename.log\n"},
      {"quoted file with spaces",
       {u"-u\"my run.log\""},
       true,
       u"\"my run.log",
       false,
       false,
       u"Undo from \"my run.log\n"},
      {"undo without a file is not -u",
       {u"-u"},
       false,
       u"",
       false,
       false,
       u"Passed over '-u': not an option (an undo names its saved output right after the letter, as in "
       u"-urename.log)\n"},
      {"confirm", {u"-c"}, false, u"", true, false, u"Preview first, then ask\n"},
      {"capital C", {u"-C"}, false, u"", true, false, u"Preview first, then ask\n"},
      {"c with more is not -c", {u"-cx"}, false, u"", false, false, u"Passed over '-cx': not an option\n"},
      {"tally", {u"-t"}, false, u"", false, true, u"Tally at the end\n"},
      {"t with more is not -t",
       {u"-tally"},
       false,
       u"",
       false,
       false,
       u"Passed over '-tally': not an option\n"},
      {"all three",
       {u"-T", u"-c", u"-ua"},
       true,
       u"a",
       true,
       true,
       u"Tally at the end\nPreview first, then ask\nUndo from a\n"},
  };
  for (const LetterCase& c : cases) {
    const RunSettings settings = parse(c.cmdArgs);
    EXPECT_EQ(settings.undoing, c.undoing) << c.what;
    EXPECT_EQ(settings.undoFile, c.undoFile) << c.what;
    EXPECT_EQ(settings.confirmFirst, c.confirmFirst) << c.what;
    EXPECT_EQ(settings.tallyAtEnd, c.tallyAtEnd) << c.what;
    EXPECT_EQ(testing::recordedOutput(), c.written) << c.what;
  }
}

TEST(NewLetters, NoteEachOptionThatAnUndoCannotTakeOnceInTheOrderMet) {
  EXPECT_EQ(
      parse({u"-ua", u"-r0ix", u"-s", u"-iF", u"-S", u"-eName", u"-o", u"-p", u"-t", u"-d", u"-x", u"-n"})
          .lettersBesideUndo,
      u"rsiedxn");
  EXPECT_EQ(parse({u"-ua", u"-o", u"-p", u"-t", u"-c", u"-h"}).lettersBesideUndo, u"");
}

TEST(NewLetters, AnUndoFileNamedAsAWholeKeepsItsSpaceAndHyphen) {
  testing::ScratchFolder scratch;
  const std::filesystem::path log = scratch.path / "run -s.log";
  testing::writeFile(log);
  const std::u16string file = decodeUtf8Lossless(log.string());
  const RunSettings whole = parse({u"-u" + file});
  EXPECT_EQ(whole.undoFile, file);
  EXPECT_FALSE(whole.includeSubdirectories);
  // One that does not exist is cut as every argument is.
  const RunSettings cut = parse({u"-u" + decodeUtf8Lossless((scratch.path / "other -s.log").string())});
  EXPECT_TRUE(cut.includeSubdirectories);
}

}  // namespace
}  // namespace tolbrisk
