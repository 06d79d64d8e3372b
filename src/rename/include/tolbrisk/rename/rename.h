// The program's main job: one pass over a folder's files, renaming each by the first pattern
// pair that changes its name.
#pragma once

#include "tolbrisk/settings/run_settings.h"

namespace tolbrisk {

// The outcome of a pass, which decides how the run ends.
enum class RenameOutcome { Completed, InvalidPattern, NoFolder, Stopped };

// Renames in settings.inputFolder, which must not be empty; a folder that cannot be used is
// reported (NoFolder) and nothing is renamed. A stop request (Ctrl-C and the like) during the
// pass ends it after the file under way, with a line that says so (Stopped): every move made has
// its line above it.
RenameOutcome renameFiles(const RunSettings& settings);

}  // namespace tolbrisk
