// Facts about the running process.
#pragma once

#include <cstddef>
#include <string>

namespace tolbrisk {

struct ExecutablePath {
  std::u16string path;    // empty when it could not be found
  std::u16string reason;  // the system's words, when path is empty
};

// The full path of the running executable.
ExecutablePath executablePath();

// Lets the process hold open as many files and folders at once as the system allows it, where
// that is more than it may by default (on Linux often 1,024): workers that each hold the chain of
// folders above theirs need more than one pass does. Where the system refuses, all stays as it
// was, and an open beyond the bound fails with its own line.
void allowMostOpenHandles();

// How many files and folders the process may hold open at once now.
std::size_t mostOpenHandles();

}  // namespace tolbrisk
