// Running tolbrisk's renaming pass on a real folder and reading back what it wrote and left.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "program_runner.h"

namespace tolbrisk::e2e {

// Runs tolbrisk -p -i<folder> with the given further arguments.
ProgramResult runRename(const std::filesystem::path& folder, std::vector<std::string> arguments);

// The lines from the "Progressing " line on: what the pass wrote.
std::vector<std::string> passLines(const std::string& output);

// The pass's lines as blocks, one per line that starts a file's report (a renaming line with the
// lines about its move), sorted after the first (the "Progressing " line and what the pass wrote before any
// file), so that trees can be compared whatever order the folder lists its files in.
std::vector<std::string> fileBlocks(const std::string& output);

// The names below folder, as paths relative to it, sorted.
std::vector<std::string> namesBelow(const std::filesystem::path& folder);

void createFiles(const std::filesystem::path& folder, const std::vector<std::string>& names);

}  // namespace tolbrisk::e2e
