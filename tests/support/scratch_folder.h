// Test helpers for real folders: a scratch folder removed at the end of the scope, and small
// files in it.
#pragma once

#include <filesystem>
#include <string>

namespace tolbrisk::testing {

struct ScratchFolder {
  std::filesystem::path path;
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
};

// Creates an empty file (or one holding text) at path, and the folders above it.
void writeFile(const std::filesystem::path& path, const std::string& text = {});
std::string readFile(const std::filesystem::path& path);

// A path as the program's text: its bytes decoded losslessly on Linux, its UTF-16 on Windows.
std::u16string pathText(const std::filesystem::path& path);

}  // namespace tolbrisk::testing
