// The file system as the program needs it.
#pragma once

#include <string_view>

namespace tolbrisk {

// True when path names an existing directory (a link to one included).
bool isDirectory(std::u16string_view path);

}  // namespace tolbrisk
