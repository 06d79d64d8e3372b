#include "scratch_folder.h"

namespace tolbrisk::testing {

std::u16string pathText(const std::filesystem::path& path) {
  return path.u16string();
}

}  // namespace tolbrisk::testing
