// The road from Explorer: the command that -e stored in the hive file, with the clicked folder
// in place of %1, split into arguments as Windows splits a command line, then run. The files of
// the clicked folder, and only those, are renamed, whatever spaces and hyphens its name holds.
#include <gtest/gtest.h>

#include <filesystem>

#include "program_runner.h"
#include "rename_run.h"

namespace tolbrisk::e2e {
namespace {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

// The command line split by the rules of CommandLineToArgvW: the program's name ends at the
// next quote or blank; then 2n backslashes before a quote are n and the quote opens or closes a
// quoted part, 2n + 1 backslashes before a quote are n and a quote kept, other backslashes stay.
std::vector<std::string> splitAsWindowsDoes(const std::string& line) {
  std::vector<std::string> args;
  size_t i = 0;
  std::string program;
  if (line[0] == '"') {
    const size_t close = line.find('"', 1);
    program = line.substr(1, close - 1);
    i = close + 1;
  } else {
    i = line.find_first_of(" \t");
    program = line.substr(0, i);
  }
  args.push_back(program);
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i == line.size()) break;
    std::string arg;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      size_t backslashes = 0;
      while (i < line.size() && line[i] == '\\') ++backslashes, ++i;
      if (i < line.size() && line[i] == '"') {
        arg.append(backslashes / 2, '\\');
        if (backslashes % 2 == 1) {
          arg += '"';
        } else if (quoted && i + 1 < line.size() && line[i + 1] == '"') {
          arg += '"';  // "" inside quotes: one quote, still quoted
          ++i;
        } else {
          quoted = !quoted;
        }
        ++i;
      } else {
        arg.append(backslashes, '\\');
        if (i < line.size() && backslashes == 0) arg += line[i++];
      }
    }
    args.push_back(arg);
  }
  return args;
}

TEST(SplitAsWindowsDoes, FollowsTheRulesOfBackslashesAndQuotes) {
  EXPECT_EQ(splitAsWindowsDoes("\"C:\\a b\\x.exe\" -i\"C:\\Photos - Copy\" -s"),
            (Names{"C:\\a b\\x.exe", "-iC:\\Photos - Copy", "-s"}));
  EXPECT_EQ(splitAsWindowsDoes("x -i\"T:\\\" -s -p"), (Names{"x", "-iT:\" -s -p"}));
  EXPECT_EQ(splitAsWindowsDoes("x a\\\\\"b c\" d\\e"), (Names{"x", "a\\b c", "d\\e"}));
}

// The stored command of the entry, as the hive file holds it between @=" and ", unescaped.
std::string storedCommand(const fs::path& hive, const std::string& entry) {
  const std::string text = readFile(hive);
  const std::string key = "[HKEY_CLASSES_ROOT\\Directory\\shell\\" + entry + "\\command]\n@=\"";
  size_t at = text.find(key);
  if (at == std::string::npos) return "(no command in) " + text;
  std::string command;
  for (at += key.size(); at < text.size() && text[at] != '"'; ++at) {
    if (text[at] == '\\') ++at;
    command += text[at];
  }
  return command;
}

TEST(ExplorerRoad, TheClickedFolderIsTheOneRenamed) {
  ScratchFolder data;
  ProgramRun registration;
  registration.arguments = {"-eRename photos", "-s", "-r0iIMG_([0-9]+).JPG", "-r0oPhoto$1.jpg", "-p"};
  registration.environment = {"XDG_DATA_HOME=" + data.path.string()};
  registration.input = "y";
  runProgram(registration);
  const std::string command =
      storedCommand(data.path / "tolbrisk" / "HKEY_CLASSES_ROOT.reg", "Rename photos");
  const size_t placeholder = command.find("%1");
  ASSERT_NE(placeholder, std::string::npos) << command;

  // Each clicked folder beside the one that a cut at its " -", or spaces joined again, would name.
  const struct {
    std::string clicked;  // as Explorer puts it in place of %1, below the test's folder
    std::string neighbour;
  } cases[] = {
      {"Photos - Copy", "Photos"},
      {"Trip -Paris", "Trip"},
      {"A  B", "A B"},
      {"T/", "U"},  // a path ending in its separator, as a drive's root does
  };
  for (const auto& c : cases) {
    ScratchFolder tree;
    const fs::path clicked = tree.path / c.clicked;
    createFiles(tree.path, {c.clicked + "/IMG_1.JPG", c.neighbour + "/IMG_2.JPG"});
    std::string line = command;
    line.replace(placeholder, 2, clicked.string());
    const std::vector<std::string> args = splitAsWindowsDoes(line);
    ProgramRun run;
    run.program = args[0];
    run.arguments.assign(args.begin() + 1, args.end());
    const ProgramResult result = runProgram(run);
    EXPECT_TRUE(fs::exists(clicked / "Photo1.jpg")) << c.clicked << "\n" << result.output;
    EXPECT_TRUE(fs::exists(tree.path / c.neighbour / "IMG_2.JPG")) << c.clicked << "\n" << result.output;
    EXPECT_EQ(result.exitCode, 0) << c.clicked;
  }
}

}  // namespace
}  // namespace tolbrisk::e2e
