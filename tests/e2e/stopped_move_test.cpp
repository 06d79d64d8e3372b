// What a run killed in the middle of a move leaves, as each step of the moves on volumes without
// an atomic move that refuses to replace leaves it, met by the next run: it finishes the move or
// puts the file back, removes what is its own with a line for each, and names what it cannot
// settle safely. Each leftover is made here as the killed run leaves it, on the volume where it
// arises (exFAT: claims and case-only renames; bindfs: links), and the preview writes the lines of
// the real run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <optional>

#include "fuse_volume.h"
#include "rename_run.h"
#include "tolbrisk/platform/move_record.h"

namespace tolbrisk::e2e {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;
using Contents = std::vector<std::pair<std::string, std::string>>;

enum class Volume { Exfat, Bindfs, Plain };

struct Intent {
  MoveStep step;
  std::string from, to, aside;
};

struct Fixture {
  const char* what;
  Volume volume;
  Contents files;                     // name and content
  Contents links;                     // a second name and the file's first
  std::optional<Intent> record;       // the killed run's record, as .tolbrisk-99.moves
  std::string agedFile;               // made an hour before the record
  std::vector<std::string> patterns;  // of the rerun
  Names lines;                        // its pass lines after the first, % for the folder
  Contents after;                     // every name left, and its content
};

const std::vector<std::string> kPlain = {"-r0i^f", "-r0og"};
const std::vector<std::string> kCase = {"-r0iIMG_(\\d).JPG", "-r0oimg_$1.jpg"};
const std::vector<std::string> kElse = {"-r0i^x", "-r0oy"};
const std::string kAside = ".tolbrisk-99-0.removing";
// f1.dat on its way to g1.dat through the moving name of a run numbered 7.
const std::string kMoving = ".tolbrisk-7-6-f1.datg1.dat.moving";

const Fixture kFixtures[] = {
    {"ClaimUnderTheNewName",
     Volume::Exfat,
     {{"f1.dat", "one"}, {"g1.dat", ""}, {"f2.dat", "two"}},
     {},
     Intent{MoveStep::Claim, "f1.dat", "g1.dat", ""},
     "",
     kPlain,
     {"%/f2.dat > RegEx 1 > g2.dat", "Finished the rename a stopped run began: %/f1.dat to g1.dat"},
     {{"g1.dat", "one"}, {"g2.dat", "two"}}},
    {"AnEmptyFileOlderThanTheRecordIsTheUsersOwn",
     Volume::Exfat,
     {{"f1.dat", "one"}, {"g1.dat", ""}},
     {},
     Intent{MoveStep::Claim, "f1.dat", "g1.dat", ""},
     "g1.dat",
     kPlain,
     {"%/f1.dat > RegEx 1 > g1.dat\nSkipped file: target already exists",
      "Removed what a stopped run left: %/.tolbrisk-99.moves"},
     {{"f1.dat", "one"}, {"g1.dat", ""}}},
    {"CaseOnlyRenameBetweenItsSteps",
     Volume::Exfat,
     {{".tolbrisk-1-img_1.jpg.tmp", "photo"}, {"img_1.jpg", ""}},
     {},
     Intent{MoveStep::Claim, ".tolbrisk-1-img_1.jpg.tmp", "img_1.jpg", ""},
     "",
     kCase,
     {"Finished the rename a stopped run began: %/.tolbrisk-1-img_1.jpg.tmp to img_1.jpg"},
     {{"img_1.jpg", "photo"}}},
    {"CaseOnlyRenameWithItsTemporaryNameClaimed",
     Volume::Exfat,
     {{"IMG_1.JPG", "photo"}, {".tolbrisk-1-img_1.jpg.tmp", ""}},
     {},
     Intent{MoveStep::Claim, "IMG_1.JPG", ".tolbrisk-1-img_1.jpg.tmp", ""},
     "",
     kCase,
     {"%/IMG_1.JPG > RegEx 1 > img_1.jpg", "Removed what a stopped run left: %/.tolbrisk-1-img_1.jpg.tmp"},
     {{"img_1.jpg", "photo"}}},
    {"CaseOnlyRenameUnderItsTemporaryNameWithNoRecord",
     Volume::Exfat,
     {{".tolbrisk-1-img_1.jpg.tmp", "photo"}},
     {},
     std::nullopt,
     "",
     kCase,
     {"Finished the rename a stopped run began: %/.tolbrisk-1-img_1.jpg.tmp to img_1.jpg"},
     {{"img_1.jpg", "photo"}}},
    {"SecondNameAside",
     Volume::Bindfs,
     {{"g1.dat", "one"}},
     {{kAside, "g1.dat"}},
     Intent{MoveStep::Link, "f1.dat", "g1.dat", kAside},
     "",
     kElse,
     {"Finished the rename a stopped run began: %/f1.dat to g1.dat"},
     {{"g1.dat", "one"}}},
    {"LinkedBeforeTheOldNameWentAside",
     Volume::Bindfs,
     {{"f1.dat", "one"}},
     {{"g1.dat", "f1.dat"}},
     Intent{MoveStep::Link, "f1.dat", "g1.dat", kAside},
     "",
     kElse,
     {"Finished the rename a stopped run began: %/f1.dat to g1.dat"},
     {{"g1.dat", "one"}}},
    {"AnotherProgramsSaveAsideGoesBack",
     Volume::Bindfs,
     {{"g1.dat", "one"}, {kAside, "saved"}},
     {},
     Intent{MoveStep::Link, "f1.dat", "g1.dat", kAside},
     "",
     kElse,
     {"Put back what a stopped run had moved aside: %/" + kAside + " to f1.dat"},
     {{"f1.dat", "saved"}, {"g1.dat", "one"}}},
    {"SecondNameAsideWithNoRecord",
     Volume::Bindfs,
     {{"g1.dat", "one"}},
     {{".tolbrisk-5-0.removing", "g1.dat"}},
     std::nullopt,
     "",
     kElse,
     {"Removed what a stopped run left: %/.tolbrisk-5-0.removing, a second name of g1.dat"},
     {{"g1.dat", "one"}}},
    {"OnlyNameAsideWithNoRecordIsKept",
     Volume::Plain,
     {{".tolbrisk-5-0.removing", "x"}},
     {},
     std::nullopt,
     "",
     kElse,
     {"Left by a stopped run: %/.tolbrisk-5-0.removing; nothing tells which name it had, so it is left as "
      "it "
      "is"},
     {{".tolbrisk-5-0.removing", "x"}}},
    {"MovingNameAloneGoesOnToItsNewName",
     Volume::Bindfs,
     {{kMoving, "one"}, {"x1.dat", "x"}},
     {},
     std::nullopt,
     "",
     kElse,
     {"%/x1.dat > RegEx 1 > y1.dat", "Finished the rename a stopped run began: %/f1.dat to g1.dat"},
     {{"g1.dat", "one"}, {"y1.dat", "x"}}},
    {"MovingNameThatIsASecondNameOfTheNewOne",
     Volume::Plain,
     {{"g1.dat", "one"}},
     {{kMoving, "g1.dat"}},
     std::nullopt,
     "",
     kElse,
     {"Finished the rename a stopped run began: %/f1.dat to g1.dat"},
     {{"g1.dat", "one"}}},
    {"MovingNameGoesBackWhereTheNewNameIsTaken",
     Volume::Plain,
     {{kMoving, "one"}, {"g1.dat", "other"}},
     {},
     std::nullopt,
     "",
     kElse,
     {"Put back what a stopped run had moved aside: %/" + kMoving + " to f1.dat"},
     {{"f1.dat", "one"}, {"g1.dat", "other"}}},
    {"MovingNameWithBothNamesTakenIsKept",
     Volume::Plain,
     {{kMoving, "one"}, {"f1.dat", "saved"}, {"g1.dat", "other"}},
     {},
     std::nullopt,
     "",
     kElse,
     {"Left by a stopped run: %/" + kMoving + "; its own name f1.dat is taken, so it is left as it is"},
     {{kMoving, "one"}, {"f1.dat", "saved"}, {"g1.dat", "other"}}},
    {"MovingNameBeingPutBackHasItsOldNameAgain",
     Volume::Plain,
     {{"f1.dat", "one"}, {"g1.dat", "other"}},
     {{kMoving, "f1.dat"}},
     std::nullopt,
     "",
     kElse,
     {"Removed what a stopped run left: %/" + kMoving + ", a second name of f1.dat"},
     {{"f1.dat", "one"}, {"g1.dat", "other"}}},
    {"MovingNameOnItsWayOntoAClaim",
     Volume::Plain,
     {{kMoving, "one"}, {"g1.dat", ""}},
     {},
     Intent{MoveStep::Claim, kMoving, "g1.dat", ""},
     "",
     kElse,
     {"Finished the rename a stopped run began: %/" + kMoving + " to g1.dat"},
     {{"g1.dat", "one"}}},
    {"MovingNameOfACaseOnlyRenameGoesOnToItsNewName",
     Volume::Plain,
     {{".tolbrisk-7-9-IMG_1.JPG.tolbrisk-1-img_1.jpg.tmp.moving", "photo"}},
     {},
     std::nullopt,
     "",
     kCase,
     {"Finished the rename a stopped run began: %/IMG_1.JPG to img_1.jpg"},
     {{"img_1.jpg", "photo"}}},
    {"LetterCaseProbe",
     Volume::Plain,
     {{".tolbrisk-3.case-probe", ""}, {"f1.dat", "one"}},
     {},
     std::nullopt,
     "",
     kElse,
     {"Removed what a stopped run left: %/.tolbrisk-3.case-probe"},
     {{"f1.dat", "one"}}},
};

std::string replaceFolder(std::string line, const std::string& folder) {
  for (size_t at; (at = line.find('%')) != std::string::npos;) line.replace(at, 1, folder);
  return line;
}

std::string thisHost() {
  char host[256] = {};
  gethostname(host, sizeof host - 1);
  return host;
}

void writeRecord(const fs::path& folder, const Intent& intent,
                 const MoveRecordWriter& writer = {thisHost(), "an earlier boot", 99}) {
  // By default a run of this machine on an earlier boot: stopped for sure.
  const auto now =
      std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
          .count();
  std::ofstream(folder / (".tolbrisk-" + std::to_string(writer.process) + ".moves"), std::ios::binary)
      << encodeMoveRecordStart(writer)
      << encodeMoveIntent(intent.step, now, intent.from, intent.to, intent.aside);
}

Contents contentsOf(const fs::path& folder) {
  Contents found;
  for (const std::string& name : namesBelow(folder))
    found.emplace_back(name, testing::readFile(folder / name));
  return found;
}

class StoppedMove : public ::testing::TestWithParam<Fixture> {};

TEST_P(StoppedMove, IsSettledByTheNextRun) {
  const Fixture& fixture = GetParam();
  std::optional<testing::ExfatVolume> exfat;
  std::optional<testing::BindfsVolume> bindfs;
  std::optional<testing::ScratchFolder> plain;
  fs::path folder;
  if (fixture.volume == Volume::Exfat) {
    exfat.emplace();
    if (!exfat->skipReason.empty()) GTEST_SKIP() << "no exFAT volume: " << exfat->skipReason;
    folder = exfat->path;
  } else if (fixture.volume == Volume::Bindfs) {
    bindfs.emplace();
    if (!bindfs->skipReason.empty()) GTEST_SKIP() << "no bindfs mount: " << bindfs->skipReason;
    folder = bindfs->path;
  } else {
    plain.emplace();
    folder = plain->path;
  }
  for (const auto& [name, content] : fixture.files) testing::writeFile(folder / name, content);
  for (const auto& [name, first] : fixture.links) fs::create_hard_link(folder / first, folder / name);
  if (!fixture.agedFile.empty()) {
    // Both times set: exfat-fuse leaves the times alone where one of them is to be kept.
    const timespec anHourAgo = {time(nullptr) - 3600, 0};
    const timespec times[2] = {anHourAgo, anHourAgo};
    ASSERT_EQ(utimensat(AT_FDCWD, (folder / fixture.agedFile).c_str(), times, 0), 0);
  }
  if (fixture.record) writeRecord(folder, *fixture.record);

  std::vector<std::string> previewArguments = fixture.patterns;
  previewArguments.push_back("-o");
  const ProgramResult preview = runRename(folder, previewArguments);
  EXPECT_EQ(contentsOf(folder).size(),
            fixture.files.size() + fixture.links.size() + (fixture.record ? 1 : 0))
      << "the preview changed nothing";
  const ProgramResult real = runRename(folder, fixture.patterns);
  Names expected = {"Progressing " + folder.string()};
  for (const std::string& line : fixture.lines) expected.push_back(replaceFolder(line, folder.string()));
  EXPECT_EQ(fileBlocks(real.output), expected) << real.output;
  EXPECT_EQ(passLines(preview.output), passLines(real.output));
  EXPECT_EQ(contentsOf(folder), fixture.after);
}

TEST(StoppedMove, AFolderWhereARunIsStillAtWorkIsLeftAlone) {
  testing::ScratchFolder scratch;
  // A live process of the program's name: a stand-in that sleeps, under that name.
  fs::create_directory(scratch.path / "bin");
  fs::create_symlink("/bin/sleep", scratch.path / "bin" / "tolbrisk");
  const pid_t running = fork();
  if (running == 0) {
    execl((scratch.path / "bin" / "tolbrisk").c_str(), "tolbrisk", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(running, 0);
  std::string boot;
  std::ifstream("/proc/sys/kernel/random/boot_id") >> boot;
  const fs::path folder = scratch.path / "photos";
  fs::create_directory(folder);
  testing::writeFile(folder / "f1.dat", "one");
  testing::writeFile(folder / "g1.dat");
  writeRecord(folder, {MoveStep::Claim, "f1.dat", "g1.dat", ""},
              {thisHost(), boot, static_cast<std::uint64_t>(running)});
  const std::string record = ".tolbrisk-" + std::to_string(running) + ".moves";
  const ProgramResult result = runRename(folder, kPlain);
  kill(running, SIGKILL);
  waitpid(running, nullptr, 0);
  EXPECT_EQ(fileBlocks(result.output),
            (Names{"Progressing " + folder.string(),
                   folder.string() + "/f1.dat > RegEx 1 > g1.dat\nSkipped file: target already exists",
                   "Left alone: a run still at work keeps a record in " + folder.string() + "/" + record}));
  EXPECT_EQ(namesBelow(folder), (Names{record, "f1.dat", "g1.dat"}));
}

INSTANTIATE_TEST_SUITE_P(Leftovers, StoppedMove, ::testing::ValuesIn(kFixtures),
                         [](const auto& param) { return std::string(param.param.what); });

}  // namespace
}  // namespace tolbrisk::e2e
