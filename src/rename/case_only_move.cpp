#include "case_only_move.h"

#include "tolbrisk/platform/decimal_text.h"

namespace tolbrisk {

TwoStepMove moveThroughTemporaryName(const MoveFolder& folder, std::u16string_view name,
                                     std::u16string_view newName) {
  // A handful of tries is plenty: only a leftover of an interrupted run can hold these names.
  constexpr size_t kTries = 100;
  TwoStepMove move;
  std::u16string temporary;
  for (size_t n = 1;; ++n) {
    temporary = u".tolbrisk-" + decimalText(n) + u".tmp";
    move.result = moveEntry(folder, name, temporary);
    if (move.result.status == MoveStatus::Moved) break;
    if (move.result.status == MoveStatus::Failed) return move;
    if (n == kTries) {
      move.result = {MoveStatus::Failed, u"no temporary name is free in its folder"};
      return move;
    }
  }
  move.result = moveEntry(folder, temporary, newName);
  if (move.result.status == MoveStatus::Moved) return move;

  const MoveResult back = moveEntry(folder, temporary, name);
  if (back.status != MoveStatus::Moved) {
    move.strandedName = temporary;
    move.strandedReason =
        back.status == MoveStatus::TargetExists ? u"its old name is taken now" : back.reason;
  }
  return move;
}

}  // namespace tolbrisk
