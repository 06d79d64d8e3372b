#include "process_info.h"

#include <unistd.h>

#include <string>

#include "text_encoding.h"

namespace tolbrisk {

std::u16string executablePath() {
  std::string buffer(4096, '\0');
  ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length < 0) return {};
  buffer.resize(static_cast<size_t>(length));
  return decodeUtf8Lossless(buffer);
}

}  // namespace tolbrisk
