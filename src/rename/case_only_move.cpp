#include "case_only_move.h"

#include "tolbrisk/platform/decimal_text.h"

namespace tolbrisk {
namespace {

constexpr std::u16string_view kStart = u".tolbrisk-";
constexpr std::u16string_view kEnd = u".tmp";

bool isDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

bool startsPair(std::u16string_view text, std::size_t at) {
  return at + 1 < text.size() && text[at] >= 0xD800 && text[at] <= 0xDBFF && text[at + 1] >= 0xDC00 &&
         text[at + 1] <= 0xDFFF;
}

}  // namespace

std::u16string temporaryName(std::u16string_view name, std::size_t n) {
  const std::u16string start = std::u16string(kStart) + decimalText(n);
  std::u16string whole = start + u"-";
  whole.append(name).append(kEnd);
  if (nameFitsOnDisk(whole)) return whole;
  // As much of name as fits, cut between characters.
  const std::u16string cut = start + u"~";
  std::size_t length = 0;
  std::u16string trial;
  while (length < name.size()) {
    const std::size_t next = length + (startsPair(name, length) ? 2 : 1);
    trial.assign(cut).append(name.substr(0, next)).append(kEnd);
    if (!nameFitsOnDisk(trial)) break;
    length = next;
  }
  return std::u16string(cut).append(name.substr(0, length)).append(kEnd);
}

Leftover readLeftover(std::u16string_view name) {
  if (!name.starts_with(kStart) || !name.ends_with(kEnd)) return {};
  std::size_t at = kStart.size();
  while (at < name.size() && isDigit(name[at])) ++at;
  if (at == kStart.size() || at + kEnd.size() + 1 >= name.size() ||
      (name[at] != u'-' && name[at] != u'~')) {
    return {};
  }
  return {true, name[at] == u'~', name.substr(at + 1, name.size() - kEnd.size() - at - 1)};
}

TwoStepMove moveThroughTemporaryName(const MoveFolder& folder, std::u16string_view name,
                                     std::u16string_view newName) {
  TwoStepMove move;
  std::u16string temporary;
  // Only leftovers of stopped runs for the same new name hold these names, so a free one comes soon.
  for (std::size_t n = 1;; ++n) {
    temporary = temporaryName(newName, n);
    move.result = moveEntry(folder, name, temporary);
    // With OldNameTaken another program saved a file under name meanwhile; ours goes on.
    if (move.result.status == MoveStatus::Moved || move.result.status == MoveStatus::OldNameTaken) break;
    if (move.result.status != MoveStatus::TargetExists) return move;
  }
  move.result = moveEntry(folder, temporary, newName);
  if (move.result.status == MoveStatus::Moved) return move;

  const MoveResult back = moveEntry(folder, temporary, name);
  if (back.status != MoveStatus::Moved && back.status != MoveStatus::OldNameTaken) {
    move.strandedName = temporary;
    move.strandedReason =
        back.status == MoveStatus::TargetExists ? u"its old name is taken now" : back.reason;
  }
  return move;
}

}  // namespace tolbrisk
