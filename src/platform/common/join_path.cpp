#include "tolbrisk/platform/filesystem.h"

namespace tolbrisk {

// One definition for both systems: the separator written is the first of the system's own.
std::u16string joinPath(std::u16string_view folderPath, std::u16string_view name) {
  const char16_t separator = pathSeparators().front();
  std::u16string path;
  path.reserve(folderPath.size() + 1 + name.size());
  path += folderPath;
  if (path.empty() || path.back() != separator) path.push_back(separator);
  path += name;
  return path;
}

}  // namespace tolbrisk
