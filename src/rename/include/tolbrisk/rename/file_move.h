// One file's move to another name of its folder, made as a renaming pass makes it: never
// replacing what holds the name, through a temporary name where the two names lead to the same
// file, and with the pass's lines for whatever went wrong. An undo moves files back through it.
#pragma once

#include <string>
#include <string_view>

#include "tolbrisk/platform/filesystem.h"

namespace tolbrisk {

enum class MoveEnd { Moved, TargetExists, Failed };

// A move as it was made, direct or through a temporary name.
struct TwoStepMove {
  MoveResult result;            // as for a direct move
  std::u16string strandedName;  // set when the file could not be given its name back
  std::u16string strandedReason;
};

// Asked only where newName turned out to be a second name (a hard link) of the file: whether the
// folder holds newName as an entry of its own, which a stopped run can leave between its link and
// its unlink. Without an answer the move is refused as "target exists".
struct OwnEntryTest {
  bool (*holdsEntry)(const void* context, std::u16string_view name) = nullptr;
  const void* context = nullptr;
};

// Moves name to newName in folder. caseOnly: newName leads to the file itself, a change of letter
// case alone where case is ignored, so that a direct move would be refused.
TwoStepMove makeMove(const MoveFolder& folder, std::u16string_view name, std::u16string_view newName,
                     bool caseOnly, OwnEntryTest ownEntry = {});

// Writes the lines of a move that was not made (or made with a file left behind). shownPrefix:
// the folder's path with its separator, as the lines show it.
MoveEnd reportMove(const MoveFolder& folder, std::u16string_view shownPrefix, std::u16string_view name,
                   std::u16string_view newName, const TwoStepMove& move);

// Both, one after the other.
MoveEnd moveAndReport(const MoveFolder& folder, std::u16string_view shownPrefix, std::u16string_view name,
                      std::u16string_view newName, bool caseOnly, OwnEntryTest ownEntry = {});

// True when newName differs from name in letter case alone and the folder ignores case, as far
// as reading tells: nothing is written to find out.
bool isCaseOnlyMove(const MoveFolder& folder, std::u16string_view name, std::u16string_view newName);

}  // namespace tolbrisk
