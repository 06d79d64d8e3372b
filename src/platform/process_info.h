// Facts about the running process.
#pragma once

#include <string>

namespace tolbrisk {

// The full path of the running executable.
std::u16string executablePath();

}  // namespace tolbrisk
