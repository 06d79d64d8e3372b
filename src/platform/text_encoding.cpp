#include "text_encoding.h"

namespace tolbrisk {

std::u16string decodeUtf8Lossless(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (unsigned char b : bytes) text.push_back(b < 0x80 ? char16_t(b) : char16_t(0xDC00 + b));
  return text;
}

std::string encodeUtf8Lossless(std::u16string_view text) {
  std::string bytes;
  for (char16_t c : text) bytes.push_back(c >= 0xDC80 && c <= 0xDCFF ? char(c - 0xDC00) : char(c));
  return bytes;
}

}  // namespace tolbrisk
