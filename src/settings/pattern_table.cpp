#include "tolbrisk/settings/pattern_table.h"

namespace tolbrisk {

void setPattern(PatternTable& table, std::int16_t number, PatternKind kind, std::u16string text) {
  auto& list = kind == PatternKind::Input ? table.inputPatterns : table.outputPatterns;
  const auto index = static_cast<size_t>(number);
  if (index + 1 > list.size()) list.resize(index + 1);
  list[index] = std::move(text);
}

}  // namespace tolbrisk
