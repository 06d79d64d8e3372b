#include "common/shown_name.h"

#include "tolbrisk/platform/console.h"

namespace tolbrisk {
namespace {

// The byte a character stands for where it must be spelled out, or -1.
int controlByte(char16_t c) {
  if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return c;
  if (c >= 0xDC80 && c <= 0xDC9F) return c - 0xDC00;
  return -1;
}

}  // namespace

void appendVisibly(std::u16string& line, std::u16string_view name) {
  constexpr char16_t kHex[] = u"0123456789ABCDEF";
  for (const char16_t c : name) {
    const int byte = controlByte(c);
    if (byte < 0) {
      line.push_back(c);
    } else {
      line.append(u"\\x").push_back(kHex[byte >> 4]);
      line.push_back(kHex[byte & 0xF]);
    }
  }
}

void appendShownName(std::u16string& line, std::u16string_view name) {
  if (outputIsTerminal()) {
    appendVisibly(line, name);
  } else {
    line += name;
  }
}

std::u16string shownName(std::u16string_view name) {
  std::u16string text;
  appendShownName(text, name);
  return text;
}

void appendPieces(std::u16string& line, std::initializer_list<LinePiece> pieces) {
  for (const LinePiece& piece : pieces) {
    if (piece.isName) {
      appendShownName(line, piece.text);
    } else {
      line += piece.text;
    }
  }
}

}  // namespace tolbrisk
