#include "tolbrisk/rename/file_move.h"

#include "case_only_move.h"
#include "names_may_alias.h"
#include "skipped_line.h"
#include "tolbrisk/platform/console.h"

namespace tolbrisk {
namespace {

std::u16string shownPath(std::u16string_view shownPrefix, std::u16string_view name) {
  std::u16string text(shownPrefix);
  appendShownName(text, name);
  return text;
}

}  // namespace

MoveEnd reportMove(const MoveFolder& folder, std::u16string_view shownPrefix, std::u16string_view name,
                   std::u16string_view newName, const TwoStepMove& move) {
  MoveEnd end = MoveEnd::Moved;
  switch (move.result.status) {
    case MoveStatus::Moved:
      break;
    case MoveStatus::TargetExists:
      writeLine(kSkippedLine);
      end = MoveEnd::TargetExists;
      break;
    case MoveStatus::OldNameTaken:
      // The file has its new name; what else holds the old one is another program's.
      writeLine(u"Kept both names: another program saved a new file as " + shownPath(shownPrefix, name) +
                u" while it was renamed to " + shownName(newName) +
                (move.result.reason.empty() ? u"" : u"; " + move.result.reason));
      break;
    case MoveStatus::Failed:
      writeLine(u"Could not rename " + shownPath(shownPrefix, name) + u" to " + shownName(newName) + u": " +
                move.result.reason);
      end = MoveEnd::Failed;
      break;
  }
  if (!move.strandedName.empty()) {
    writeLine(u"Could not rename " + shownName(joinPath(folder.path, move.strandedName)) + u" back to " +
              shownName(name) + u": " + move.strandedReason);
    end = MoveEnd::Failed;
  }
  return end;
}

TwoStepMove makeMove(const MoveFolder& folder, std::u16string_view name, std::u16string_view newName,
                     bool caseOnly, OwnEntryTest ownEntry) {
  if (caseOnly) return moveThroughTemporaryName(folder, name, newName);
  // Made in place: every file moved or skipped comes here.
  TwoStepMove move{moveEntry(folder, name, newName), {}, {}};
  if (move.result.status == MoveStatus::TargetExists && move.result.sameFile &&
      ownEntry.holdsEntry != nullptr && ownEntry.holdsEntry(ownEntry.context, newName)) {
    // A second name of the file, listed as an entry of its own: a hard link that a stopped
    // run left between its link and its unlink.
    move.result = finishLinkedMove(folder, name, newName);
  } else if (move.result.status == MoveStatus::TargetExists && namesMayAlias(name, newName) &&
             isSameEntry(folder.path, name, newName)) {
    // A target that is the file itself under another name, on a folder the probe could not
    // tell apart (a volume that ignores case in ways the probe did not meet). Only names that
    // could alias are worth the test: a skip should cost no more than the refused move.
    move = moveThroughTemporaryName(folder, name, newName);
  }
  return move;
}

MoveEnd moveAndReport(const MoveFolder& folder, std::u16string_view shownPrefix, std::u16string_view name,
                      std::u16string_view newName, bool caseOnly, OwnEntryTest ownEntry) {
  return reportMove(folder, shownPrefix, name, newName,
                    makeMove(folder, name, newName, caseOnly, ownEntry));
}

bool isCaseOnlyMove(const MoveFolder& folder, std::u16string_view name, std::u16string_view newName) {
  if (name.size() != newName.size() || upcaseName(name) != upcaseName(newName)) return false;
  if (const std::optional<bool> ignores = volumeIgnoresLetterCase(folder)) return *ignores;
  // Learned by reading alone: where case is ignored, newName finds the file itself. Where it is
  // another file of a folder that respects case, the move through a temporary name is refused at
  // its second step and the file put back, as a direct move would be refused.
  return entryExistsIn(folder, newName);
}

}  // namespace tolbrisk
