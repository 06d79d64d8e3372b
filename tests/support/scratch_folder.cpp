#include "scratch_folder.h"

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

namespace tolbrisk::testing {

ScratchFolder::ScratchFolder() {
  std::random_device random;
  for (int tries = 0; tries < 100; ++tries) {
    path = std::filesystem::temp_directory_path() / ("tolbrisk-test-" + std::to_string(random()));
    if (std::filesystem::create_directory(path)) return;
  }
  std::abort();
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

void writeFile(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string readFile(const std::filesystem::path& path) {
  std::ostringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}

}  // namespace tolbrisk::testing
