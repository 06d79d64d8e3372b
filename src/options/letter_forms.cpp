#include "letter_forms.h"

namespace tolbrisk {

bool matchConfirmForm(std::u16string_view value) {
  return value.empty();
}

bool matchTallyForm(std::u16string_view value) {
  return value.empty();
}

std::optional<std::u16string_view> matchUndoForm(std::u16string_view value) {
  if (value.empty()) return std::nullopt;
  return value;
}

}  // namespace tolbrisk
