#include "console.h"

#include <cstdio>

#include "text_encoding.h"

namespace tolbrisk {

void writeText(std::u16string_view text) { std::fputs(encodeUtf8Lossless(text).c_str(), stdout); }

void writeLine(std::u16string_view text) {
  writeText(text);
  std::fputs("\r\n", stdout);
}

void flushConsole() { std::fflush(stdout); }

Key readKey() {
  flushConsole();
  int c = std::getchar();
  if (c == EOF) return Key::EndOfInput;
  if (c == 'y' || c == 'Y') return Key::Y;
  if (c == 'n' || c == 'N') return Key::N;
  if (c == 27) return Key::Escape;
  return Key::Other;
}

}  // namespace tolbrisk
