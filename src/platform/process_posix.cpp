#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "posix_error.h"
#include "tolbrisk/platform/process_info.h"
#include "tolbrisk/platform/text_encoding.h"

namespace tolbrisk {

ExecutablePath executablePath() {
  // readlink does not say whether the path was cut short, only that it filled the buffer.
  for (std::size_t size = 256;; size *= 2) {
    std::string buffer(size, '\0');
    const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return {{}, u"/proc/self/exe: " + systemReason(errno)};
    if (static_cast<std::size_t>(length) < size) {
      buffer.resize(static_cast<std::size_t>(length));
      return {decodeUtf8Lossless(buffer), {}};
    }
  }
}

void allowMostOpenHandles() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

std::size_t mostOpenHandles() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;  // the usual default
  return limit.rlim_cur == RLIM_INFINITY ? SIZE_MAX : static_cast<std::size_t>(limit.rlim_cur);
}

}  // namespace tolbrisk
