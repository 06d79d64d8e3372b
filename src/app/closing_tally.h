// The closing line of -t, the exit code that tells the same, and the question of -c.
#pragma once

#include "tolbrisk/rename/rename.h"

namespace tolbrisk {

enum class TallyWords { Renamed, Preview, Undo, UndoPreview };

void writeTally(const RenameTally& tally, TallyWords words);

// 0 when every file a pair matched was renamed, 2 when some were skipped or not renamed and
// none failed, 1 when a move failed or a line could not be written.
int tallyExitCode(const RenameTally& tally);

// After a preview: asks whether to go ahead, with the preview's counts, until the answer is Y,
// N or Escape; the end of the input declines, so nothing waits for a key that cannot come.
bool confirmedAfterPreview(const RenameTally& preview, bool undoing);

}  // namespace tolbrisk
