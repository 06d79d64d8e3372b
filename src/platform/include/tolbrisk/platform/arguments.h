// The command-line arguments after the platform's own splitting and quote removal,
// without the program's name, as UTF-16 text.
#pragma once

#include <string>
#include <vector>

namespace tolbrisk {

// argc and argv as main received them; on Windows the arguments come from the wide command
// line instead, so that no character is lost to a code page.
std::vector<std::u16string> commandArguments(int argc, char** argv);

}  // namespace tolbrisk
