// The runs whose lines and results are the same on every system, from the table in
// tests/cases/run_cases.json that the Windows suite reads too, through the real binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "rename_run.h"

namespace tolbrisk::e2e {
namespace {

using Json = nlohmann::json;
using Lines = std::vector<std::string>;

const Json& table() {
  static const Json cases = Json::parse(std::ifstream(TOLBRISK_RUN_CASES));
  return cases;
}

Lines splitLines(const std::string& text) {
  Lines lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The help text as the program writes it for -h, without its last line end.
const std::string& helpText() {
  static const std::string help = [] {
    ProgramRun run;
    run.arguments = {"-h", "-p"};
    const Lines lines = splitLines(runProgram(run).output);
    const auto end = std::find(lines.begin(), lines.end(), "Not waiting for keypress when done");
    std::string text;
    for (auto line = lines.begin() + 1; line != end; ++line) text += (text.empty() ? "" : "\n") + *line;
    return text;
  }();
  return help;
}

std::string expand(const std::string& text, const std::filesystem::path& scratch) {
  return replaceAll(replaceAll(replaceAll(text, "{scratch}", scratch.string()), "{/}", "/"), "{help}",
                    helpText());
}

// The file reports of a pass (a renaming line with the lines about its move) in a fixed order,
// since folders list their files in an order of their own.
Lines withFileReportsSorted(const Lines& lines) {
  Lines sorted;
  std::vector<std::string> reports;
  bool inPass = false;
  auto flush = [&] {
    std::sort(reports.begin(), reports.end());
    for (const std::string& report : reports) {
      const Lines reportLines = splitLines(report);
      sorted.insert(sorted.end(), reportLines.begin(), reportLines.end());
    }
    reports.clear();
  };
  for (const std::string& line : lines) {
    if (line == "Press Any Key To Continue") inPass = false, flush();
    if (!inPass) {
      sorted.push_back(line);
      // An undo's lines, after its acknowledgement, come in the reverse of the listing's order.
      inPass = line.starts_with("Progressing ") || line.starts_with("Undo from ");
      continue;
    }
    const bool followsItsFile =
        !reports.empty() && (line.starts_with("Skipped file: ") || line.starts_with("Not renamed: ") ||
                             line.starts_with("Could not rename "));
    if (followsItsFile) {
      reports.back() += "\n" + line;
    } else {
      reports.push_back(line);
    }
  }
  flush();
  return sorted;
}

class SharedRunCase : public ::testing::TestWithParam<size_t> {};

// Runs one step of a case in the scratch folder and checks what it wrote and left.
ProgramResult checkStep(const Json& runCase, const ScratchFolder& scratch) {
  ProgramRun run;
  run.workingDirectory = scratch.path;
  for (const std::string& argument : runCase["args"].get<Lines>())
    run.arguments.push_back(expand(argument, scratch.path));
  if (runCase.contains("input")) run.input = runCase["input"].get<std::string>();
  const ProgramResult result = runProgram(run);

  Lines expected{table()["banner"].get<std::string>()};
  for (const std::string& line : runCase["output"].get<Lines>()) {
    const Lines expanded = splitLines(expand(line, scratch.path));
    expected.insert(expected.end(), expanded.begin(), expanded.end());
  }
  EXPECT_EQ(withFileReportsSorted(splitLines(result.output)), withFileReportsSorted(expected));
  if (runCase.contains("namesAfter")) {
    EXPECT_EQ(namesBelow(scratch.path), runCase["namesAfter"].get<Lines>());
  }
  EXPECT_EQ(result.exitCode, runCase["exitCode"].get<int>());
  EXPECT_EQ(result.errorOutput, "");
  return result;
}

TEST_P(SharedRunCase, WritesItsLinesAndLeavesItsNames) {
  const Json& runCase = table()["cases"][GetParam()];
  ScratchFolder scratch;
  if (runCase.contains("files")) createFiles(scratch.path, runCase["files"].get<Lines>());
  const ProgramResult result = checkStep(runCase, scratch);
  // A run whose output is kept, as a user keeps it with >, and the runs that read it then.
  if (runCase.contains("saveOutputAs")) {
    writeFile(scratch.path / runCase["saveOutputAs"].get<std::string>(), result.output);
  }
  for (const Json& step : runCase.value("then", Json::array())) {
    SCOPED_TRACE(step["args"].dump());
    const ProgramResult stepResult = checkStep(step, scratch);
    if (step.contains("saveOutputAs"))
      writeFile(scratch.path / step["saveOutputAs"].get<std::string>(), stepResult.output);
  }
}

std::string caseName(const ::testing::TestParamInfo<size_t>& info) {
  return table()["cases"][info.param]["name"].get<std::string>();
}

INSTANTIATE_TEST_SUITE_P(Table, SharedRunCase, ::testing::Range<size_t>(0, table()["cases"].size()),
                         caseName);

}  // namespace
}  // namespace tolbrisk::e2e
