#include "filesystem.h"

#include <sys/stat.h>

#include "text_encoding.h"

namespace tolbrisk {

bool isDirectory(std::u16string_view path) {
  struct stat st {};
  return stat(encodeUtf8Lossless(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace tolbrisk
