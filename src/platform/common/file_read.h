// Reading a file's bytes, one implementation per system, for the line reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolbrisk {

// The file's handle, or -1 with the system's reason.
std::intptr_t openFileToRead(std::u16string_view path, std::u16string& reason);

// Up to size bytes into buffer: how many were read, 0 at the end, -1 with the reason.
std::ptrdiff_t readFileBytes(std::intptr_t handle, char* buffer, std::size_t size, std::u16string& reason);

void closeFileToRead(std::intptr_t handle);

// The text behind a line that a shell read from a program's UTF-8 output in the console's OEM
// code page before saving it (PowerShell 5.1's > does so unless told otherwise): the line
// turned back into those bytes, where every character maps to one and they are UTF-8 with at
// least one character beyond ASCII. Nothing for any other line, and on systems without such
// code pages.
std::optional<std::u16string> textBehindOemReading(std::u16string_view line);

}  // namespace tolbrisk
