// The record of a move under way, as a run stopped at any byte of its writing leaves it: an
// intent is read only where it was written whole, and names of every kind come back as given.
#include <gtest/gtest.h>

#include "tolbrisk/platform/move_record.h"

namespace tolbrisk {
namespace {

const MoveRecordWriter kWriter{"host", "boot", 4242};

TEST(MoveRecord, AnIntentIsReadOnlyWhereItWasWrittenWhole) {
  const std::string start = encodeMoveRecordStart(kWriter);
  const std::string intent =
      encodeMoveIntent(MoveStep::Link, 1700000000, "IMG 1.JPG", "new\nline", ".tolbrisk-4242-0.removing");
  const std::string whole = start + intent;
  const std::optional<MoveRecord> read = decodeMoveRecord(whole);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->writer.host, "host");
  EXPECT_EQ(read->writer.boot, "boot");
  EXPECT_EQ(read->writer.process, 4242u);
  EXPECT_EQ(read->intent.step, MoveStep::Link);
  EXPECT_EQ(read->intent.time, 1700000000);
  EXPECT_EQ(read->intent.from, u"IMG 1.JPG");
  EXPECT_EQ(read->intent.to, u"new\nline");
  EXPECT_EQ(read->intent.aside, u".tolbrisk-4242-0.removing");

  for (size_t cut = 0; cut < whole.size(); ++cut) {
    const std::optional<MoveRecord> partial = decodeMoveRecord(whole.substr(0, cut));
    EXPECT_TRUE(!partial || partial->intent.step == MoveStep::None) << "cut at " << cut;
  }
  // A shorter intent written over a longer one, stopped part way: either intent whole, or none;
  // never a mix of the two.
  const std::string shorter = encodeMoveIntent(MoveStep::Claim, 1700000001, "a", "b", "");
  for (size_t cut = 1; cut < shorter.size(); ++cut) {
    std::string mixed = whole;
    mixed.replace(start.size(), cut, shorter.substr(0, cut));
    const std::optional<MoveRecord> partial = decodeMoveRecord(mixed);
    ASSERT_TRUE(partial);
    const MoveIntent& got = partial->intent;
    EXPECT_TRUE(got.step == MoveStep::None || (got.step == MoveStep::Link && got.to == u"new\nline"))
        << "cut at " << cut;
  }
  std::string over = whole;
  over.replace(start.size(), shorter.size(), shorter);
  EXPECT_EQ(decodeMoveRecord(over)->intent.to, u"b");
}

TEST(MoveRecord, NamesOfRecordsAreKnown) {
  for (const std::u16string_view name : {u".tolbrisk-12.moves", u".tolbrisk-12-3.moves"}) {
    EXPECT_TRUE(isMoveRecordName(name));
  }
  for (const std::u16string_view name :
       {u".tolbrisk-.moves", u".tolbrisk-12-.moves", u".tolbrisk--1.moves", u".tolbrisk-1x.moves",
        u"tolbrisk-12.moves", u".tolbrisk-12.moves.bak", u".tolbrisk-1-2-3.moves"}) {
    EXPECT_FALSE(isMoveRecordName(name)) << std::string(name.begin(), name.end());
  }
}

TEST(MovingName, HoldsBothNamesWhateverTheyHold) {
  const std::pair<std::u16string, std::u16string> moves[] = {{u"IMG_1.JPG", u"Photo1.jpg"},
                                                             {u"12-3", u"4-5.moving"},
                                                             {u".tolbrisk-1-2-ab.moving", u"b"},
                                                             {u"a", u"b"}};
  for (const auto& [from, to] : moves) {
    const std::u16string name = movingName(3115443517, from, to);
    const MovingName read = readMovingName(name);
    ASSERT_TRUE(read.found) << std::string(name.begin(), name.end());
    EXPECT_EQ(read.from, from);
    EXPECT_EQ(read.to, to);
  }
  EXPECT_EQ(movingName(7, u"f1.dat", u"g1.dat"), u".tolbrisk-7-6-f1.datg1.dat.moving");
  for (const std::u16string_view name :
       {u".tolbrisk-7-6-f1.dat.moving", u".tolbrisk-7-0-g1.dat.moving", u".tolbrisk-7-f1.moving",
        u".tolbrisk--1-ab.moving", u".tolbrisk-7-1-ab.moves", u".tolbrisk-1-img.jpg.tmp"}) {
    EXPECT_FALSE(readMovingName(name).found) << std::string(name.begin(), name.end());
  }
}

}  // namespace
}  // namespace tolbrisk
