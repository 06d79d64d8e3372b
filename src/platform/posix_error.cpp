#include "posix_error.h"

#include <cstring>

#include "tolbrisk/platform/text_encoding.h"

namespace tolbrisk {

std::u16string systemReason(int err) {
  // The GNU strerror_r, which returns its text, thread-safe where strerror is not.
  char buffer[256];
  return decodeUtf8Lossless(strerror_r(err, buffer, sizeof buffer));
}

}  // namespace tolbrisk
