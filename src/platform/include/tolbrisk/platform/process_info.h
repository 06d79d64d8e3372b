// Facts about the running process.
#pragma once

#include <string>

namespace tolbrisk {

struct ExecutablePath {
  std::u16string path;    // empty when it could not be found
  std::u16string reason;  // the system's words, when path is empty
};

// The full path of the running executable.
ExecutablePath executablePath();

}  // namespace tolbrisk
