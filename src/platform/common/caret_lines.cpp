#include <algorithm>

#include "common/shown_name.h"
#include "common/text_columns.h"
#include "tolbrisk/platform/console.h"

namespace tolbrisk {

void writeCaretUnder(std::u16string_view text, std::size_t offset) {
  constexpr std::size_t kIndent = 4;
  offset = std::min(offset, text.size());
  std::u16string line(kIndent, u' ');
  std::size_t column = offset;
  if (outputIsTerminal()) {
    // Shown as names are, control characters spelled out: those are the columns to count.
    appendVisibly(line, text.substr(0, offset));
    column = textColumns(std::u16string_view(line).substr(kIndent));
    appendVisibly(line, text.substr(offset));
  } else {
    line += text;
  }
  writeLine(line);
  writeLine(std::u16string(kIndent + column, u' ') + u'^');
}

}  // namespace tolbrisk
