#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/file_read.h"
#include "tolbrisk/platform/text_encoding.h"

namespace tolbrisk {
namespace {

std::u16string errnoText(int err) {
  char buffer[256];
  return decodeUtf8Lossless(strerror_r(err, buffer, sizeof buffer));
}

}  // namespace

std::intptr_t openFileToRead(std::u16string_view path, std::u16string& reason) {
  const int file = open(encodeUtf8Lossless(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) reason = errnoText(errno);
  return file;
}

std::ptrdiff_t readFileBytes(std::intptr_t handle, char* buffer, std::size_t size, std::u16string& reason) {
  for (;;) {
    const ssize_t got = read(static_cast<int>(handle), buffer, size);
    if (got >= 0) return got;
    if (errno == EINTR) continue;
    reason = errnoText(errno);
    return -1;
  }
}

void closeFileToRead(std::intptr_t handle) {
  close(static_cast<int>(handle));
}

std::optional<std::u16string> textBehindOemReading(std::u16string_view) {
  return std::nullopt;
}

}  // namespace tolbrisk
