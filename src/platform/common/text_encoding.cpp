#include "tolbrisk/platform/text_encoding.h"

#include <cstdint>
#include <cstring>

namespace tolbrisk {
namespace {

constexpr char16_t kEscapedByteBase = 0xDC00;  // byte b >= 0x80 that is not valid UTF-8 -> U+DC00 + b

bool isContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at the start of bytes and its code point, or 0 when
// the first byte does not begin one. Overlong forms, encoded surrogates and values above
// U+10FFFF are not valid, so every code point has exactly one byte form and the round trip
// back to bytes is exact.
size_t decodeSequence(std::string_view bytes, char32_t& codePoint) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  size_t length = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, minimum = 0x80, codePoint = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, minimum = 0x800, codePoint = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, minimum = 0x10000, codePoint = lead & 0x07u;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (!isContinuation(b)) return 0;
    codePoint = (codePoint << 6) | (b & 0x3Fu);
  }
  const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  if (codePoint < minimum || codePoint > 0x10FFFF || surrogate) return 0;
  return length;
}

// Writes the UTF-8 form of c at out and returns the end of what it wrote (1 to 4 bytes).
char* writeUtf8(char32_t c, char* out) {
  if (c < 0x80) {
    *out++ = static_cast<char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<char>(0xC0 | (c >> 6));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<char>(0xE0 | (c >> 12));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<char>(0xF0 | (c >> 18));
    *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

// How many units at the start of text are ASCII, looked at eight bytes at a time: names and
// lines are mostly ASCII, and every one of them passes here.
size_t asciiRunLength(std::string_view bytes) {
  size_t n = 0;
  for (std::uint64_t block; n + 8 <= bytes.size(); n += 8) {
    std::memcpy(&block, bytes.data() + n, sizeof block);
    if ((block & 0x8080808080808080u) != 0) break;
  }
  while (n < bytes.size() && static_cast<unsigned char>(bytes[n]) < 0x80) ++n;
  return n;
}

size_t asciiRunLength(std::u16string_view text) {
  size_t n = 0;
  for (std::uint64_t block[2]; n + 8 <= text.size(); n += 8) {
    std::memcpy(block, text.data() + n, sizeof block);
    if (((block[0] | block[1]) & 0xFF80FF80FF80FF80u) != 0) break;
  }
  while (n < text.size() && text[n] < 0x80) ++n;
  return n;
}

bool isHighSurrogate(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool isLowSurrogate(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}
bool isEscapedByte(char16_t c) {
  return c >= kEscapedByteBase + 0x80 && c <= kEscapedByteBase + 0xFF;
}

}  // namespace

std::u16string decodeUtf8Lossless(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  appendUtf16Lossless(bytes, text);
  return text;
}

void appendUtf16Lossless(std::string_view bytes, std::u16string& text) {
  while (!bytes.empty()) {
    // Names and messages are mostly ASCII: take each run of it in one go.
    const size_t run = asciiRunLength(bytes);
    if (run > 0) {
      const size_t start = text.size();
      text.resize(start + run);
      for (size_t i = 0; i < run; ++i) text[start + i] = static_cast<char16_t>(bytes[i]);
      bytes.remove_prefix(run);
      continue;
    }
    char32_t c = 0;
    const size_t length = decodeSequence(bytes, c);
    if (length == 0) {
      text.push_back(static_cast<char16_t>(kEscapedByteBase + static_cast<unsigned char>(bytes[0])));
      bytes.remove_prefix(1);
      continue;
    }
    if (c >= 0x10000) {
      text.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      text.push_back(static_cast<char16_t>(c));
    }
    bytes.remove_prefix(length);
  }
}

void appendUtf8Lossless(std::u16string_view text, std::string& bytes) {
  // An ASCII run is one byte a unit. No other unit takes more than three bytes (a surrogate
  // pair takes four for two), so room for three per unit after the run is enough, and the
  // loop writes without a test of capacity per byte.
  const size_t run = asciiRunLength(text);
  const size_t start = bytes.size();
  bytes.resize(start + run + 3 * (text.size() - run));
  char* const begin = bytes.data();
  char* out = begin + start;
  for (size_t i = 0; i < run; ++i) out[i] = static_cast<char>(text[i]);
  out += run;
  for (size_t i = run; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0x80) {
      *out++ = static_cast<char>(c);
    } else if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      out = writeUtf8(0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00), out);
      ++i;
    } else if (isEscapedByte(c)) {
      *out++ = static_cast<char>(c - kEscapedByteBase);
    } else {
      // Any other lone surrogate cannot come from decoding; it gets the three-byte form that
      // its value would have, which decodes back as three escaped bytes.
      out = writeUtf8(c, out);
    }
  }
  bytes.resize(static_cast<size_t>(out - begin));
}

void appendUtf8CodePoint(char32_t codePoint, std::string& bytes) {
  char buffer[4];
  bytes.append(buffer, writeUtf8(codePoint, buffer));
}

std::string encodeUtf8Lossless(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  appendUtf8Lossless(text, bytes);
  return bytes;
}

}  // namespace tolbrisk
