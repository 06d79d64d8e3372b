#include <windows.h>

#include "common/file_read.h"
#include "win32_error.h"

namespace tolbrisk {

std::intptr_t openFileToRead(std::u16string_view path, std::u16string& reason) {
  const std::wstring wide(path.begin(), path.end());
  // Shared for writing too: a log still being written by another run can be read.
  HANDLE file =
      CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    reason = win32ErrorText(GetLastError());
    return -1;
  }
  return reinterpret_cast<std::intptr_t>(file);
}

std::ptrdiff_t readFileBytes(std::intptr_t handle, char* buffer, std::size_t size, std::u16string& reason) {
  DWORD got = 0;
  if (!ReadFile(reinterpret_cast<HANDLE>(handle), buffer, static_cast<DWORD>(size), &got, nullptr)) {
    reason = win32ErrorText(GetLastError());
    return -1;
  }
  return static_cast<std::ptrdiff_t>(got);
}

void closeFileToRead(std::intptr_t handle) {
  CloseHandle(reinterpret_cast<HANDLE>(handle));
}

}  // namespace tolbrisk
