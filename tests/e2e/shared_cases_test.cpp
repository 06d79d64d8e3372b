// The runs whose lines and results are the same on every system, from the table in
// tests/cases/run_cases.json that the Windows suite reads too, through the real binary.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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
  return replaceAll(replaceAll(replaceAll(replaceAll(text, "{scratch}", scratch.string()), "{/}", "/"),
                               "{help}", helpText()),
                    "{exe}", tolbriskPath());
}

// The names of a files or namesAfter list, where "{0..N}" in a name stands for N + 1 names,
// numbered from 0.
Lines expandRanges(const Lines& names) {
  Lines expanded;
  for (const std::string& name : names) {
    const size_t open = name.find("{0..");
    if (open == std::string::npos) {
      expanded.push_back(name);
      continue;
    }
    const size_t close = name.find('}', open);
    const int last = std::stoi(name.substr(open + 4, close - open - 4));
    for (int n = 0; n <= last; ++n)
      expanded.push_back(name.substr(0, open) + std::to_string(n) + name.substr(close + 1));
  }
  std::sort(expanded.begin(), expanded.end());
  return expanded;
}

// A key as the table names it: a character, or {Escape}.
std::string keyBytes(const std::string& key) {
  return key == "{Escape}" ? "\x1b" : key;
}

// The keys below HKEY_CLASSES_ROOT\Directory\shell that the hive file holds, each with its
// default value (null where it has none).
Json shellKeys(const std::filesystem::path& hive) {
  const std::string below = "[HKEY_CLASSES_ROOT\\Directory\\shell\\";
  Json keys = Json::object();
  std::string current;
  for (const std::string& line : splitLines(std::filesystem::exists(hive) ? readFile(hive) : "")) {
    if (line.starts_with("[")) {
      current = line.starts_with(below) ? line.substr(19, line.size() - 20) : "";
      if (!current.empty()) keys[current] = nullptr;
    } else if (!current.empty() && line.starts_with("@=\"")) {
      std::string value;
      for (size_t i = 3; i + 1 < line.size(); ++i) value += line[i] == '\\' ? line[++i] : line[i];
      keys[current] = value;
    }
  }
  return keys;
}

// How a case's standard output is taken: by the test (runProgram or runOnTerminal), or by a
// pipe whose reader quits after its first line, or by a full disk, through the shell.
ProgramResult runWithOutput(ProgramRun run, const std::string& outputTo) {
  if (outputTo.empty()) return run.keys.empty() ? runProgram(run) : runOnTerminal(run);
  const std::string script = outputTo == "closed pipe"
                                 ? "\"$0\" \"$@\" | head -1 >/dev/null; exit ${PIPESTATUS[0]}"
                                 : "exec \"$0\" \"$@\" >/dev/full";
  run.arguments.insert(run.arguments.begin(), {"-c", script, run.program});
  run.program = "/bin/bash";
  return runProgram(run);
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

// A case's "modified" dates (yyyy-mm-dd) as file times at noon UTC, which is the same date in
// every time zone a test machine keeps.
void setModifiedDates(const std::filesystem::path& folder, const Json& dates) {
  for (const auto& [name, date] : dates.items()) {
    const std::string text = date.get<std::string>();
    const std::chrono::year_month_day day{std::chrono::year{std::stoi(text.substr(0, 4))},
                                          std::chrono::month{unsigned(std::stoi(text.substr(5, 2)))},
                                          std::chrono::day{unsigned(std::stoi(text.substr(8, 2)))}};
    const std::chrono::sys_seconds noon = std::chrono::sys_days{day} + std::chrono::hours{12};
    std::filesystem::last_write_time(
        folder / name, std::chrono::time_point_cast<std::filesystem::file_time_type::duration>(
                           std::chrono::file_clock::from_sys(noon)));
  }
}

class SharedRunCase : public ::testing::TestWithParam<size_t> {};

// Runs one step of a case in the scratch folder, with the hive file of the case's own in
// data, and checks what it wrote and left.
ProgramResult checkStep(const Json& runCase, const ScratchFolder& scratch,
                        const std::filesystem::path& data) {
  ProgramRun run;
  run.workingDirectory = scratch.path;
  run.environment = {"XDG_DATA_HOME=" + data.string()};
  for (const std::string& argument : runCase["args"].get<Lines>())
    run.arguments.push_back(expand(argument, scratch.path));
  if (runCase.contains("input")) run.input = runCase["input"].get<std::string>();
  for (const Json& step : runCase.value("keys", Json::array()))
    run.keys.push_back({step[0].get<std::string>(), keyBytes(step[1].get<std::string>())});
  const ProgramResult result = runWithOutput(run, runCase.value("stdout", ""));

  if (runCase.contains("output")) {
    Lines expected{table()["banner"].get<std::string>()};
    for (const std::string& line : runCase["output"].get<Lines>()) {
      const Lines expanded = splitLines(expand(line, scratch.path));
      expected.insert(expected.end(), expanded.begin(), expanded.end());
      if (line.empty()) expected.emplace_back();
    }
    if (runCase.value("inOrder", false)) {
      EXPECT_EQ(splitLines(result.output), expected);
    } else {
      EXPECT_EQ(withFileReportsSorted(splitLines(result.output)), withFileReportsSorted(expected));
    }
  }
  if (runCase.contains("namesAfter")) {
    EXPECT_EQ(namesBelow(scratch.path), expandRanges(runCase["namesAfter"].get<Lines>()));
  }
  if (runCase.contains("registry")) {
    Json expected = Json::object();
    for (const auto& [key, value] : runCase["registry"].items())
      expected[key] = value.is_null() ? value : Json(expand(value.get<std::string>(), scratch.path));
    EXPECT_EQ(shellKeys(data / "tolbrisk" / "HKEY_CLASSES_ROOT.reg"), expected);
  }
  EXPECT_EQ(result.exitCode, runCase["exitCode"].get<int>());
  EXPECT_EQ(result.errorOutput, "");
  EXPECT_FALSE(result.timedOut) << "waited for more than its keys";
  if (!run.keys.empty()) {
    EXPECT_TRUE(result.terminalModeRestored);
  }
  return result;
}

// A run whose output is kept, as a user keeps it with > (or adds it with >>), for the runs that
// read it then.
void keepOutput(const Json& step, const ScratchFolder& scratch, const ProgramResult& result) {
  if (step.contains("saveOutputAs"))
    writeFile(scratch.path / step["saveOutputAs"].get<std::string>(), result.output);
  if (step.contains("appendOutputTo")) {
    std::ofstream file(scratch.path / step["appendOutputTo"].get<std::string>(),
                       std::ios::binary | std::ios::app);
    file << result.output;
  }
}

TEST_P(SharedRunCase, WritesItsLinesAndLeavesItsNames) {
  const Json& runCase = table()["cases"][GetParam()];
  ScratchFolder scratch;
  if (runCase.contains("files")) createFiles(scratch.path, expandRanges(runCase["files"].get<Lines>()));
  // The registry: a hive file of the case's own, outside the scratch folder; without the
  // shell key where the case says so.
  ScratchFolder data;
  if (!runCase.value("shellKey", true))
    writeFile(data.path / "tolbrisk" / "HKEY_CLASSES_ROOT.reg",
              "Windows Registry Editor Version 5.00\n\n[HKEY_CLASSES_ROOT\\Directory]\n");
  if (runCase.contains("modified")) setModifiedDates(scratch.path, runCase["modified"]);
  keepOutput(runCase, scratch, checkStep(runCase, scratch, data.path));
  for (const Json& step : runCase.value("then", Json::array())) {
    SCOPED_TRACE(step["args"].dump());
    keepOutput(step, scratch, checkStep(step, scratch, data.path));
  }
}

std::string caseName(const ::testing::TestParamInfo<size_t>& info) {
  return table()["cases"][info.param]["name"].get<std::string>();
}

INSTANTIATE_TEST_SUITE_P(Table, SharedRunCase, ::testing::Range<size_t>(0, table()["cases"].size()),
                         caseName);

}  // namespace
}  // namespace tolbrisk::e2e
