// The exact forms that the opt-in letters take. Each function takes the piece's value, the text
// after its letter; a piece that starts with one of these letters but takes none of its forms
// is not that option.
#pragma once

#include <optional>
#include <string_view>

namespace tolbrisk {

// -c and -t: the letter alone.
bool matchConfirmForm(std::u16string_view value);
bool matchTallyForm(std::u16string_view value);

// -u<file>: any text that is not empty, which is the saved output's path (kept as typed).
std::optional<std::u16string_view> matchUndoForm(std::u16string_view value);

}  // namespace tolbrisk
