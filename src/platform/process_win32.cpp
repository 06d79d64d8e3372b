#include <windows.h>

#include <string>
#include <vector>

#include "tolbrisk/platform/process_info.h"
#include "win32_error.h"

namespace tolbrisk {

ExecutablePath executablePath() {
  // GetModuleFileNameW cuts a long path to the buffer and says so only by filling it.
  for (DWORD size = MAX_PATH;; size *= 2) {
    std::vector<wchar_t> buffer(size);
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), size);
    if (length == 0) return {{}, win32ErrorText(GetLastError())};
    if (length < size) return {std::u16string(buffer.begin(), buffer.begin() + length), {}};
  }
}

// A Windows process may hold millions of handles: nothing to raise.
void allowMostOpenHandles() {}

// The bound on a process's handles, about sixteen million.
std::size_t mostOpenHandles() {
  return std::size_t{1} << 24;
}

}  // namespace tolbrisk
