// The program's main job: one pass over a folder's files, renaming each by the first pattern
// pair that changes its name.
#pragma once

#include <cstddef>

#include "tolbrisk/settings/run_settings.h"

namespace tolbrisk {

// The outcome of a pass, which decides how the run ends.
enum class RenameOutcome { Completed, InvalidPattern, NoFolder, Stopped };

// What became of the files a pair matched, counted as the pass writes their lines: in a preview,
// what a real run would do. A file moved but whose old name another program took meanwhile
// counts as renamed; a move refused for the new name's sake counts as not renamed, and one
// whose name is too long for the disk as failed, as its line says.
struct RenameTally {
  size_t renamed = 0;
  size_t skipped = 0;  // the target exists
  size_t notRenamed = 0;
  size_t failed = 0;
};

// Renames in settings.inputFolder, which must not be empty; a folder that cannot be used is
// reported (NoFolder) and nothing is renamed. A stop request (Ctrl-C and the like) during the
// pass ends it after the file under way, with a line that says so (Stopped): every move made has
// its line above it.
RenameOutcome renameFiles(const RunSettings& settings, RenameTally& tally);

}  // namespace tolbrisk
