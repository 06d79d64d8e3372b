// The command line that the menu entry stores: the program itself, started by Explorer on the
// clicked folder with the options of this run.
#pragma once

#include <string>
#include <vector>

namespace tolbrisk {

// Rewrites cmdArgs in place: -i arguments become empty and keep their place, and the -e
// argument with its name attached becomes -i"%1", the folder Explorer fills in.
void rewriteForMenu(std::vector<std::u16string>& cmdArgs);

// The executable's path in double quotes, one space, and the arguments joined by single
// spaces, with no quotes added.
std::u16string menuCommandLine(const std::u16string& executable,
                               const std::vector<std::u16string>& cmdArgs);

}  // namespace tolbrisk
