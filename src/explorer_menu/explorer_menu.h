// The right-click entry for folders in Windows Explorer, which stores the program's own
// command line with the current options.
#pragma once

#include <string>
#include <vector>

#include "options.h"

namespace tolbrisk {

// EndRun: the shell key is not there; the run ends at once with exit code -1, no pause.
enum class MenuOutcome { Returned, EndRun };

// Asks for confirmation, rewrites cmdArgs in place so that the clicked folder takes the place
// of the -e option, and writes the entry's keys.
MenuOutcome registerMenuEntry(const RunSettings& settings, std::vector<std::u16string>& cmdArgs);

}  // namespace tolbrisk
