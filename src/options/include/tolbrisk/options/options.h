// The command line turned into the settings of one run, and the help text.
#pragma once

#include <string>
#include <vector>

#include "tolbrisk/settings/run_settings.h"

namespace tolbrisk {

// Reads the arguments (as the platform split them, without the program's name), writing an
// acknowledgement line for each -s, -o and -p, the help text for each -h or -? and a line for
// each piece that is no option ("Passed over ...") as it meets them. cmdArgs itself is left
// unchanged.
RunSettings parseOptions(const std::vector<std::u16string>& cmdArgs);

// Writes the help text, line by line.
void outputHelp();

}  // namespace tolbrisk
