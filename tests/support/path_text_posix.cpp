#include "scratch_folder.h"
#include "tolbrisk/platform/text_encoding.h"

namespace tolbrisk::testing {

std::u16string pathText(const std::filesystem::path& path) {
  return decodeUtf8Lossless(path.string());
}

}  // namespace tolbrisk::testing
