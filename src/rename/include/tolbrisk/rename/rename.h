// The program's main job: one pass over a folder's files, renaming each by the first pattern
// pair that changes its name.
#pragma once

#include "tolbrisk/settings/run_settings.h"

namespace tolbrisk {

// The outcome of a pass, which decides the run's exit code.
enum class RenameOutcome { Completed, InvalidPattern, NoFolder };

// Renames in settings.inputFolder, which must not be empty; a folder that cannot be used is
// reported (NoFolder) and nothing is renamed.
RenameOutcome renameFiles(const RunSettings& settings);

}  // namespace tolbrisk
