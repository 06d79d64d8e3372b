// The reader of a saved output: which lines are moves that were made, which are broken, and when
// the output as a whole records no moves.
#include "saved_moves.h"

#include <gtest/gtest.h>

#include "tolbrisk/platform/filesystem.h"

namespace tolbrisk {
namespace {

// A folder's path with its separator, as this system's lines show it.
std::u16string folder() {
  return joinPath(joinPath(pathSeparators()[0] == u'/' ? u"/home" : u"C:\\Users", u"photos"), u"");
}

// A separator of this system.
std::u16string separator() {
  return joinPath(u"", u"");
}

SavedMoves readLines(const std::vector<std::u16string>& lines) {
  SavedMoves saved;
  for (const std::u16string& line : lines) readSavedLine(saved, line);
  finishSavedLines(saved);
  return saved;
}

std::vector<std::uint64_t> movedLines(const SavedMoves& saved) {
  std::vector<std::uint64_t> lines;
  for (const SavedMove& move : saved.moves) lines.push_back(move.lineNumber);
  return lines;
}

TEST(SavedMoves, AMoveIsEveryRenamingLineNotFollowedByALineOfAFileThatKeptItsName) {
  const std::u16string p = folder();
  const SavedMoves saved = readLines({
      u"Tolbrisk v1.5",                                                 // 1
      u"Progressing photos",                                            // 2
      p + u"a.JPG > RegEx 1 > a.jpg",                                   // 3 moved
      p + u"b.JPG > RegEx 1 > b.jpg",                                   // 4
      u"Skipped file: target already exists",                           // 5
      p + u"c.JPG > RegEx 2 > c?.jpg",                                  // 6
      u"Not renamed: " + p + u"c.JPG: the new name holds ?",            // 7
      p + u"d.JPG > RegEx 1 > d.jpg",                                   // 8
      u"Could not rename " + p + u"d.JPG to d.jpg: Permission denied",  // 9
      p + u"e.JPG > RegEx 1 > e.jpg",                                   // 10
      u"Kept both names: another program saved a new file as " + p + u"e.JPG while it was renamed",  // 11
      p + u"f.JPG > RegEx 1 > f.jpg",                                                 // 12 moved
      u"RegEx 1 took too long on " + p + u"g > RegEx 1 > h; the file is left alone",  // 13
      p + u"i.JPG > RegEx 1 > i.jpg",                                                 // 14 moved
      u"Left by a stopped run: " + p + u".tolbrisk-1-j.tmp; its own name is j",       // 15
      p + u"k.JPG > RegEx 1 > k.jpg",                                                 // 16 moved
      u"Stopped by SIGTERM before the rest of the files",                             // 17
  });
  EXPECT_EQ(movedLines(saved), (std::vector<std::uint64_t>{3, 12, 14, 16}));
  EXPECT_TRUE(saved.brokenLines.empty());
  EXPECT_FALSE(saved.outputOnly);
  EXPECT_FALSE(saved.endsWithMove);
  // One folder, kept once; each move keeps only what follows it.
  EXPECT_EQ(saved.folders, std::vector<std::u16string>{p});
  std::u16string rest;
  loadRest(saved, saved.moves[0], rest);
  EXPECT_EQ(rest, u"a.JPG > RegEx 1 > a.jpg");
}

TEST(SavedMoves, ARestComesBackAsItWasReadWhateverItHolds) {
  const std::u16string rests[] = {
      u"\u0424\u043e\u0442\u043e > RegEx 1 > \U0001F4F7.jpg",  // kept as UTF-8
      u"\xDCFF > RegEx 1 > b",                                 // an escaped byte of a Linux name
      u"\xD800 > RegEx 1 > b\xDFFF",                           // lone surrogates of a Windows name
  };
  SavedMoves saved;
  for (const std::u16string& rest : rests) readSavedLine(saved, folder() + rest);
  finishSavedLines(saved);
  ASSERT_EQ(saved.moves.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    std::u16string rest;
    loadRest(saved, saved.moves[i], rest);
    EXPECT_EQ(rest, rests[i]) << i;
  }
}

TEST(SavedMoves, ALineThatIsNoMoveKeepsNothing) {
  SavedMoves saved;
  readSavedLine(saved, folder() + u"a > RegEx 1 > b");
  const std::u16string other = joinPath(folder() + u"other", u"");
  for (int i = 0; i < 3; ++i) {
    readSavedLine(saved, other + u"c > RegEx 1 > d");
    readSavedLine(saved, u"Skipped file: target already exists");
  }
  finishSavedLines(saved);
  EXPECT_EQ(saved.moves.size(), 1u);
  EXPECT_EQ(saved.folders, std::vector<std::u16string>{folder()});
  EXPECT_EQ(saved.rests.size(), std::u16string_view(u"a > RegEx 1 > b").size());
}

TEST(SavedMoves, ALastLineThatIsAMoveIsSaidAndCounts) {
  const SavedMoves saved = readLines({u"Progressing x", folder() + u"a > RegEx 1 > b"});
  EXPECT_EQ(movedLines(saved), std::vector<std::uint64_t>{2});
  EXPECT_TRUE(saved.endsWithMove);
}

TEST(SavedMoves, APreviewIsKnownByItsOptionLinesOnly) {
  EXPECT_TRUE(readLines({u"Tolbrisk", u"Output only", u"RegEx 1: a => bb", u"Progressing x"}).outputOnly);
  // A name's line break can leave the same words later; they are no option line.
  EXPECT_FALSE(readLines({u"Tolbrisk", u"Progressing x", folder() + u"a", u"Output only"}).outputOnly);
}

TEST(SavedMoves, ARunThatAskedFirstRecordsOnlyWhatFollowsItsQuestion) {
  const std::u16string p = folder();
  const std::vector<std::u16string> preview = {u"Tolbrisk", u"Output only", u"Preview first, then ask",
                                               u"Progressing x", p + u"a > RegEx 1 > b"};
  std::vector<std::u16string> answered = preview;
  answered.insert(answered.end(), {u"Go ahead? 1 to rename, 0 to leave: [Y]es / [N]o", u"y",
                                   u"Progressing x", p + u"a > RegEx 1 > b"});
  const SavedMoves yes = readLines(answered);
  EXPECT_EQ(movedLines(yes), std::vector<std::uint64_t>{9});
  EXPECT_FALSE(yes.outputOnly);

  std::vector<std::u16string> declined = preview;
  declined.insert(declined.end(),
                  {u"Go ahead? 1 to rename, 0 to leave: [Y]es / [N]o", u"n", u"Nothing renamed"});
  EXPECT_TRUE(readLines(declined).moves.empty());
  // Stopped or killed before the question: the preview moved nothing.
  EXPECT_TRUE(readLines(preview).moves.empty());
}

TEST(SavedMoves, RunsAppendedToOneFileAreReadEachByItsOwnOptionLines) {
  const std::u16string p = folder();
  const std::u16string banner = u"Tolbrisk v1.5 Copyright (c) 2026 the Tolbrisk authors";
  const std::vector<std::u16string> preview = {banner, u"Output only", u"Progressing x",
                                               p + u"a > RegEx 1 > b"};
  const std::vector<std::u16string> real = {banner, u"Progressing x", p + u"a > RegEx 1 > b"};
  std::vector<std::u16string> previewThenReal = preview;
  previewThenReal.insert(previewThenReal.end(), real.begin(), real.end());
  const SavedMoves first = readLines(previewThenReal);
  EXPECT_EQ(movedLines(first), std::vector<std::uint64_t>{7});
  EXPECT_FALSE(first.outputOnly);
  EXPECT_TRUE(first.endsWithMove);

  std::vector<std::u16string> realThenPreview = real;
  realThenPreview.insert(realThenPreview.end(), preview.begin(), preview.end());
  const SavedMoves last = readLines(realThenPreview);
  EXPECT_EQ(movedLines(last), std::vector<std::uint64_t>{3});
  EXPECT_FALSE(last.outputOnly);
  EXPECT_FALSE(last.endsWithMove);

  std::vector<std::u16string> twoPreviews = preview;
  twoPreviews.insert(twoPreviews.end(), preview.begin(), preview.end());
  EXPECT_TRUE(readLines(twoPreviews).outputOnly);
  // A name's line break can leave the banner's words on a line of their own: they start no run.
  std::vector<std::u16string> brokenName = preview;
  brokenName.insert(brokenName.end(),
                    {p + u"c", banner + u" > RegEx 1 > d", u"Tolbrisk v1.5 > RegEx 1 >" + banner.substr(13),
                     p + u"e > RegEx 1 > f"});
  EXPECT_TRUE(readLines(brokenName).outputOnly);
}

TEST(SavedMoves, ARecordCutByALineBreakInANameIsNamedByItsLines) {
  const std::u16string p = folder();
  const SavedMoves saved = readLines({
      u"Progressing x",                             // 1
      p + u"two",                                   // 2: a name with a line break: its start
      u"lines.JPG > RegEx 1 > two",                 // 3: its middle, with no path before it
      u"lines.jpg",                                 // 4: nothing to tell it by
      p + u"a.JPG > RegEx 1 > a.jpg",               // 5 moved
      p + u"b > RegEx 1 > c" + separator() + u"d",  // 6
      u"Not renamed: " + p + u"b: the new name holds a path separator",  // 7
  });
  EXPECT_EQ(saved.brokenLines, (std::vector<std::uint64_t>{2, 3}));
  EXPECT_EQ(movedLines(saved), std::vector<std::uint64_t>{5});
}

struct ReadingCase {
  std::u16string_view rest;
  std::vector<std::pair<std::u16string_view, std::u16string_view>> readings;
};

TEST(SavedMoves, ARestSplitsAtEveryMiddleBetweenTwoNames) {
  const ReadingCase cases[] = {
      {u"a > RegEx 1 > b", {{u"a", u"b"}}},
      {u"a > RegEx 32768 > b", {{u"a", u"b"}}},
      {u"a > Undo > b", {{u"a", u"b"}}},
      {u"a > RegEx 1 > b > RegEx 2 > c", {{u"a", u"b > RegEx 2 > c"}, {u"a > RegEx 1 > b", u"c"}}},
      {u"a > RegEx 1 >  > RegEx 1 > b", {{u"a", u" > RegEx 1 > b"}, {u"a > RegEx 1 > ", u"b"}}},
      {u" > RegEx 1 > b", {}},
      {u"a > RegEx 1 > ", {}},
      {u"a > RegEx x > b", {}},
      {u"a > RegEx  > b", {}},
      {u"a > regex 1 > b", {}},
      {u"a => b", {}},
  };
  for (const ReadingCase& c : cases) {
    std::vector<std::pair<std::u16string_view, std::u16string_view>> readings;
    std::vector<MoveReading> found;
    readingsOf(c.rest, found);
    for (const MoveReading& reading : found) readings.emplace_back(reading.from, reading.to);
    EXPECT_EQ(readings, c.readings) << std::string(c.rest.begin(), c.rest.end());
    EXPECT_EQ(isReadable(c.rest), !c.readings.empty()) << std::string(c.rest.begin(), c.rest.end());
  }
}

}  // namespace
}  // namespace tolbrisk
