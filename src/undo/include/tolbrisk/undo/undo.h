// Undo from a run's saved output: every file the run moved is moved back to its old name, last
// move first, through the same moves as a run. The saved output is the only record there is;
// nothing else is read.
#pragma once

#include "tolbrisk/rename/rename.h"
#include "tolbrisk/settings/run_settings.h"

namespace tolbrisk {

enum class UndoOutcome { Completed, Refused, Stopped };

// Undoes what settings.undoFile records (with settings.outputOnly, only shows what it would
// do). Refused, with a line and nothing moved, when other options that choose files were given,
// when the file cannot be read, or when it is a preview's output. In the tally, renamed counts
// the files moved back, skipped those whose old name is taken, notRenamed the lines left alone.
UndoOutcome undoFromSavedOutput(const RunSettings& settings, RenameTally& tally);

}  // namespace tolbrisk
