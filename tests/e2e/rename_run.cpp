#include "rename_run.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace tolbrisk::e2e {

ProgramResult runRename(const std::filesystem::path& folder, std::vector<std::string> arguments) {
  ProgramRun run;
  run.arguments = {"-p", "-i" + folder.string()};
  run.arguments.insert(run.arguments.end(), arguments.begin(), arguments.end());
  return runProgram(run);
}

std::vector<std::string> passLines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream stream(output);
  bool inPass = false;
  for (std::string line; std::getline(stream, line);) {
    inPass = inPass || line.rfind("Progressing ", 0) == 0;
    if (inPass) lines.push_back(line);
  }
  return lines;
}

std::vector<std::string> fileBlocks(const std::string& output) {
  std::vector<std::string> blocks;
  for (const std::string& line : passLines(output)) {
    const bool followsItsFile =
        !blocks.empty() && (line.starts_with("Skipped file: ") || line.starts_with("Not renamed: ") ||
                            line.starts_with("Could not rename ") || line.starts_with("Kept both names: "));
    if (!followsItsFile) {
      blocks.push_back(line);
    } else {
      blocks.back() += "\n" + line;
    }
  }
  if (!blocks.empty()) std::sort(blocks.begin() + 1, blocks.end());
  return blocks;
}

std::vector<std::string> namesBelow(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    names.push_back(std::filesystem::relative(entry.path(), folder).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

void createFiles(const std::filesystem::path& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    const std::filesystem::path path = folder / name;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << name;
  }
}

}  // namespace tolbrisk::e2e
