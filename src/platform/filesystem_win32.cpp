#include "filesystem.h"

#include <windows.h>

#include <string>

namespace tolbrisk {

bool isDirectory(std::u16string_view path) {
  std::wstring wide(path.begin(), path.end());
  DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace tolbrisk
