#include "common/text_columns.h"

#include <algorithm>

#include "common/char_width_table.h"

namespace tolbrisk {

int characterColumns(char32_t c) {
  const WidthRun* end = kWidthRuns + kWidthRunCount;
  const WidthRun* run = std::upper_bound(kWidthRuns, end, c,
                                         [](char32_t value, const WidthRun& r) { return value < r.first; });
  if (run == kWidthRuns || c > (run - 1)->last) return 1;
  return (run - 1)->width;
}

std::size_t textColumns(std::u16string_view text) {
  std::size_t columns = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    columns += static_cast<std::size_t>(characterColumns(c));
  }
  return columns;
}

}  // namespace tolbrisk
