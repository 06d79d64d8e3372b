#include "common/line_capture.h"

#include "common/shown_name.h"

namespace tolbrisk {

void captureLine(CapturedLines& lines, std::initializer_list<LinePiece> pieces) {
  appendPieces(lines.text, pieces);
  lines.ends.push_back(lines.text.size());
}

void writeCaptured(CapturedLines& lines) {
  const std::u16string_view text = lines.text;
  std::size_t start = 0;
  for (const std::size_t end : lines.ends) {
    writeLine(text.substr(start, end - start));
    start = end;
  }
  lines.text.clear();
  lines.ends.clear();
}

}  // namespace tolbrisk
