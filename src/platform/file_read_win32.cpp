#include <windows.h>

#include <optional>
#include <string>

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

std::optional<std::u16string> textBehindOemReading(std::u16string_view line) {
  bool beyondAscii = false;
  for (const char16_t unit : line) beyondAscii = beyondAscii || unit >= 0x80;
  if (!beyondAscii) return std::nullopt;
  const std::wstring wide(line.begin(), line.end());
  const int units = static_cast<int>(wide.size());
  BOOL unmapped = FALSE;
  const int size = WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide.data(), units, nullptr, 0,
                                       nullptr, &unmapped);
  if (size <= 0 || unmapped) return std::nullopt;
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, wide.data(), units, bytes.data(), size, nullptr,
                      &unmapped);
  if (unmapped) return std::nullopt;
  // Bytes that are not UTF-8 were never a program's UTF-8 output: the line is text as it stands.
  const int decoded = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
  if (decoded <= 0) return std::nullopt;
  std::wstring text(static_cast<size_t>(decoded), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), size, text.data(), decoded);
  return std::u16string(text.begin(), text.end());
}

}  // namespace tolbrisk
