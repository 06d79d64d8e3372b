#include "tolbrisk/options/options.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "recording_console.h"
#include "scratch_folder.h"
#include "tolbrisk/platform/text_encoding.h"

namespace tolbrisk {
namespace {

std::u16string helpText() {
  testing::resetConsole();
  outputHelp();
  return testing::recordedOutput();
}

RunSettings parse(const std::vector<std::u16string>& cmdArgs) {
  testing::resetConsole();
  return parseOptions(cmdArgs);
}

struct FolderCase {
  const char* what;
  std::vector<std::u16string> cmdArgs;
  std::u16string folder;
};

TEST(ParseOptions, JoinsArgumentsCutsAtSpaceHyphenAndTrimsQuotesOfWholePieces) {
  const FolderCase cases[] = {
      {"argument without hyphen joins the one before", {u"-iC:\\My", u"Photos"}, u"C:\\My Photos"},
      {"value given as its own argument", {u"-i", u"C:\\Photos"}, u" C:\\Photos"},
      {"space and hyphen inside one argument cut it", {u"-iC:\\a -b"}, u"C:\\a"},
      {"space, hyphen and space cut nothing", {u"-iC:\\Photos - Copy"}, u"C:\\Photos - Copy"},
      {"space and hyphen at the end cut nothing", {u"-iC:\\a -"}, u"C:\\a -"},
      {"a lone hyphen joins the piece before", {u"-iC:\\a", u"-", u"b"}, u"C:\\a - b"},
      {"hyphen without a space before it stays", {u"-iC:\\a-b c"}, u"C:\\a-b c"},
      {"leading quote stays behind the letter", {u"-i\"C:\\Photos\""}, u"\"C:\\Photos"},
      {"inner quotes stay, every trailing one goes", {u"-iA\"B\"\"\""}, u"A\"B"},
      {"quotes before the letter go", {u"-\"\"iC:\\x"}, u"C:\\x"},
      {"last folder wins", {u"-iA", u"-iB"}, u"B"},
      {"letter case of the value kept", {u"-IMixed Case"}, u"Mixed Case"},
      {"words before the first option are passed over", {u"before", u"-iX"}, u"X"},
      {"empty value", {u"-i"}, u""},
  };
  for (const FolderCase& c : cases) {
    EXPECT_EQ(parse(c.cmdArgs).inputFolder, c.folder) << c.what;
  }
}

TEST(ParseOptions, QuotedDriveFollowedBySpaceHyphenSetsFolderAndFlag) {
  const RunSettings settings = parse({u"-iD:\" -s"});
  EXPECT_EQ(settings.inputFolder, u"D:");
  EXPECT_TRUE(settings.includeSubdirectories);
}

TEST(ParseOptions, HyphenAfterASpaceAndHyphenStillStartsAnOption) {
  const RunSettings settings = parse({u"-iC:\\a - -s"});
  EXPECT_EQ(settings.inputFolder, u"C:\\a -");
  EXPECT_TRUE(settings.includeSubdirectories);
}

// An -i argument that names an existing folder as a whole keeps its " -"; one that names none
// is cut as any other.
TEST(ParseOptions, FolderArgumentNamingAnExistingFolderAsAWholeIsNotCut) {
  testing::ScratchFolder scratch;
  const std::filesystem::path trip = scratch.path / "Trip -Paris";
  std::filesystem::create_directories(trip / "sub -s");
  testing::writeFile(scratch.path / "file -s");
  const std::u16string base = decodeUtf8Lossless(scratch.path.string());
  const std::u16string tripText = base + u"/Trip -Paris";
  struct Case {
    const char* what;
    std::vector<std::u16string> cmdArgs;
    std::u16string folder;
    bool subfolders;
  };
  const Case cases[] = {
      {"existing folder", {u"-i" + tripText, u"-p"}, tripText, false},
      {"quotes trimmed as a piece's are", {u"-\"I" + tripText + u"\"", u"-p"}, tripText, false},
      {"below it", {u"-i" + tripText + u"/sub -s"}, tripText + u"/sub -s", false},
      {"a file is no folder", {u"-i" + base + u"/file -s"}, base + u"/file", true},
      {"no such folder", {u"-i" + base + u"/Trip -s"}, base + u"/Trip", true},
      {"the folder and more in one argument", {u"-i" + tripText + u" -s"}, base + u"/Trip", true},
  };
  for (const Case& c : cases) {
    const RunSettings settings = parse(c.cmdArgs);
    EXPECT_EQ(settings.inputFolder, c.folder) << c.what;
    EXPECT_EQ(settings.includeSubdirectories, c.subfolders) << c.what;
  }
}

TEST(ParseOptions, EachPieceThatIsNoOptionIsPassedOverWithALineAndChangesNothing) {
  const std::u16string cut =
      u"not an option, cut from RegEx 1's input pattern, as \" -\" ends a pattern "
      u"(write [ ]- for a space and a hyphen inside an input pattern)\n";
  const std::u16string before = u"not an option (an option is a hyphen and a letter)\n";
  const struct {
    std::vector<std::u16string> cmdArgs;
    std::u16string output;
  } cases[] = {
      {{}, u""},
      {{u"", u""}, u""},
      {{u"/?"}, u"Passed over '/?': " + before},
      {{u"plain", u"words"}, u"Passed over 'plain words': " + before},
      {{u"-"}, u"Passed over '-': " + before},
      {{u"--x"}, u"Passed over '--x': not an option\n"},
      {{u"-b", u"-1"}, u"Passed over '-b': not an option\nPassed over '-1': not an option\n"},
      {{u"-\"\"\""}, u"Passed over '-\"\"\"': not an option\n"},
      {{u"-\"\" -\""}, u"Passed over '-\"\"': not an option\nPassed over '-\"': not an option\n"},
      {{u"-iC:\\a -b"}, u"Passed over '-b': not an option\n"},
      {{u"-r0i^a", u"-b"}, u"Passed over '-b': not an option\n"},
      {{u"-r0i^a -b"}, u"Passed over '-b': " + cut},
      {{u"-r0i -|- |\\s+"}, u"Passed over '-|- |\\s+': " + cut},
      {{u"-r0i^a -b -rx"}, u"Passed over '-b': " + cut + u"Passed over '-rx': " + cut},
      {{u"-r0i^a -x -ntime"}, u"Passed over '-x': " + cut + u"Passed over '-ntime': " + cut},
      {{u"-r2o$1 -b"},
       u"Passed over '-b': not an option, cut from RegEx 3's output pattern, as \" -\" ends a "
       u"pattern (an output pattern cannot hold a space and a hyphen)\n"},
      {{u"-r0i^a -d"}, u"Passed over '-d': " + cut},
      {{u"-r0i^a -dO"}, u"Passed over '-dO': " + cut},
      {{u"-dx", u"-doo", u"-d o"},
       u"Passed over '-dx': not an option\nPassed over '-doo': not an option\n"
       u"Passed over '-d o': not an option\n"},
      {{u"-r1xfoo"}, u"Passed over '-r1xfoo': not an option (a pattern is -r#i or -r#o)\n"},
      {{u"-Rifoo"}, u"Passed over '-Rifoo': not an option (a pattern is -r#i or -r#o)\n"},
  };
  for (const auto& c : cases) {
    const RunSettings settings = parse(c.cmdArgs);
    EXPECT_EQ(testing::recordedOutput(), c.output) << encodeUtf8Lossless(c.output);
    EXPECT_FALSE(settings.makeMenuEntry);
    EXPECT_FALSE(settings.includeSubdirectories);
    EXPECT_FALSE(settings.outputOnly);
    EXPECT_FALSE(settings.extendedOutput);
    EXPECT_EQ(settings.fileOrder.key, FileOrderKey::Listing);
    EXPECT_TRUE(settings.pauseWhenDone);
    EXPECT_EQ(settings.renamedEntries, RenamedEntries::Files);
  }
}

// -d and -do in their exact forms, letter case aside, each with its line; a later one wins.
TEST(ParseOptions, FolderLettersActInTheirFormsWithALineEach) {
  const struct {
    std::vector<std::u16string> cmdArgs;
    std::u16string output;
    RenamedEntries entries;
  } cases[] = {
      {{u"-d"}, u"Renaming folders too\n", RenamedEntries::FilesAndFolders},
      {{u"-Do"}, u"Renaming folders only\n", RenamedEntries::Folders},
      {{u"-\"DO\""}, u"Renaming folders only\n", RenamedEntries::Folders},
      {{u"-do", u"-D"}, u"Renaming folders only\nRenaming folders too\n", RenamedEntries::FilesAndFolders},
      // Given as an argument of its own after a pattern, a letter is the user's.
      {{u"-r0i^a", u"-d"}, u"Renaming folders too\n", RenamedEntries::FilesAndFolders},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse(c.cmdArgs).renamedEntries, c.entries) << encodeUtf8Lossless(c.output);
    EXPECT_EQ(testing::recordedOutput(), c.output);
  }
}

// The rest of a pattern that a space and a hyphen cut is read as options, as it always was;
// only a piece that is none gets the line.
TEST(ParseOptions, APieceCutFromAPatternThatIsAnOptionStillActs) {
  const RunSettings settings = parse({u"-r0i^a -s -b"});
  EXPECT_EQ(
      testing::recordedOutput(),
      u"Processing sub directories\nPassed over '-b': not an option, cut from RegEx 1's input pattern, "
      u"as \" -\" ends a pattern (write [ ]- for a space and a hyphen inside an input pattern)\n");
  EXPECT_TRUE(settings.includeSubdirectories);
  EXPECT_EQ(settings.patterns.inputPatterns[0], u"^a");
}

TEST(ParseOptions, AcknowledgesEachOptionInTheOrderGiven) {
  const std::u16string help = helpText();
  const RunSettings settings = parse({u"-s", u"-h", u"-O", u"-Sub", u"-p[prefix]", u"-?", u"-\"s\""});
  EXPECT_EQ(testing::recordedOutput(),
            u"Processing sub directories\n" + help + u"Output only\n" + u"Processing sub directories\n" +
                u"Not waiting for keypress when done\n" + help + u"Processing sub directories\n");
  EXPECT_TRUE(settings.includeSubdirectories);
  EXPECT_TRUE(settings.outputOnly);
  EXPECT_FALSE(settings.pauseWhenDone);
}

TEST(ParseOptions, UppercaseLettersActLikeLowercase) {
  const std::u16string help = helpText();
  const RunSettings settings = parse({u"-S", u"-O", u"-P", u"-H", u"-IFolder", u"-EEntry"});
  EXPECT_TRUE(settings.includeSubdirectories);
  EXPECT_TRUE(settings.outputOnly);
  EXPECT_FALSE(settings.pauseWhenDone);
  EXPECT_EQ(settings.inputFolder, u"Folder");
  EXPECT_TRUE(settings.makeMenuEntry);
  EXPECT_EQ(settings.menuEntryName, u"Entry");
  EXPECT_NE(testing::recordedOutput().find(help), std::u16string::npos);
}

TEST(ParseOptions, MenuEntryNameIsThePieceAfterItsLetter) {
  EXPECT_EQ(parse({u"-eRename photos"}).menuEntryName, u"Rename photos");
  EXPECT_EQ(parse({u"-e", u"Rename"}).menuEntryName, u" Rename");
  EXPECT_EQ(parse({u"-eFirst", u"-eSecond"}).menuEntryName, u"Second");
  const RunSettings bare = parse({u"-e"});
  EXPECT_TRUE(bare.makeMenuEntry);
  EXPECT_EQ(bare.menuEntryName, u"");
}

TEST(ParseOptions, LeavesTheArgumentListUnchanged) {
  const std::vector<std::u16string> cmdArgs = {u"-eName", u"-i\"x\"", u"-s"};
  const std::vector<std::u16string> copy = cmdArgs;
  parse(cmdArgs);
  EXPECT_EQ(cmdArgs, copy);
}

TEST(ParseOptions, TakesTheLastOrderGivenAndXOnlyAlone) {
  RunSettings settings = parse({u"-ntime,desc", u"-nsize", u"-nbogus", u"-xx"});
  EXPECT_EQ(settings.fileOrder.key, FileOrderKey::Size);
  EXPECT_FALSE(settings.fileOrder.descending);
  EXPECT_FALSE(settings.extendedOutput);

  settings = parse({u"-\"X\""});
  EXPECT_TRUE(settings.extendedOutput);
  EXPECT_EQ(settings.fileOrder.key, FileOrderKey::Listing);
  EXPECT_EQ(testing::recordedOutput(), u"Extended output patterns\n");
}

}  // namespace
}  // namespace tolbrisk
