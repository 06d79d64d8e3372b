// The system's own words for a Win32 error code.
#pragma once

#include <string>

namespace tolbrisk {

// The message Windows gives for code, without its trailing line end.
std::u16string win32ErrorText(unsigned long code);

}  // namespace tolbrisk
