// Reading a file's bytes, one implementation per system, for the line reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tolbrisk {

// The file's handle, or -1 with the system's reason.
std::intptr_t openFileToRead(std::u16string_view path, std::u16string& reason);

// Up to size bytes into buffer: how many were read, 0 at the end, -1 with the reason.
std::ptrdiff_t readFileBytes(std::intptr_t handle, char* buffer, std::size_t size, std::u16string& reason);

void closeFileToRead(std::intptr_t handle);

}  // namespace tolbrisk
