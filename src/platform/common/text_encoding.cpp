#include "tolbrisk/platform/text_encoding.h"
#include "tolbrisk/platform/unit_blocks.h"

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

// Names and lines are mostly ASCII, and every one of them passes here: eight units a step while
// they are, the last step overlapping the one before, each step one test on the words and a
// copy in the compiler's vectors, which take a few instructions on any target (SSE2 on x86-64).
constexpr std::uint64_t kHighBytes = 0x8080808080808080u;
constexpr std::uint64_t kHighUnits = 0xFF80FF80FF80FF80u;

bool copyAsciiBlock(const char* from, char16_t* to) {
  std::uint64_t word;
  std::memcpy(&word, from, sizeof word);
  if ((word & kHighBytes) != 0) return false;
  EightBytes bytes;
  std::memcpy(&bytes, &word, sizeof bytes);
  const EightUnits units = __builtin_convertvector(bytes, EightUnits);
  std::memcpy(to, &units, sizeof units);
  return true;
}

bool copyAsciiBlock(const char16_t* from, char* to) {
  // The test on two words read as words, and the copy on the vector read as a vector: one read
  // made to serve both goes through memory, at some cost.
  std::uint64_t low, high;
  std::memcpy(&low, from, sizeof low);
  std::memcpy(&high, from + 4, sizeof high);
  if (((low | high) & kHighUnits) != 0) return false;
  EightUnits units;
  std::memcpy(&units, from, sizeof units);
  const EightBytes bytes = __builtin_convertvector(units, EightBytes);
  std::memcpy(to, &bytes, sizeof bytes);
  return true;
}

// How many units at the start of text were ASCII and copied to out.
template <typename From, typename To>
size_t copyAsciiRun(std::basic_string_view<From> text, To* out) {
  const size_t size = text.size();
  if (size < 8) return 0;
  size_t n = 0;
  for (; n + 8 < size; n += 8) {
    if (!copyAsciiBlock(text.data() + n, out + n)) return n;
  }
  return copyAsciiBlock(text.data() + size - 8, out + size - 8) ? size : n;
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
  std::u16string text(bytes.size(), u'\0');  // no byte makes more than one unit
  text.resize(static_cast<size_t>(writeUtf16Lossless(bytes, text.data()) - text.data()));
  return text;
}

char16_t* writeUtf16Lossless(std::string_view bytes, char16_t* out) {
  const size_t run = copyAsciiRun(bytes, out);
  out += run;
  bytes.remove_prefix(run);
  while (!bytes.empty()) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) {
      *out++ = lead;
      bytes.remove_prefix(1);
      continue;
    }
    char32_t c = 0;
    const size_t length = decodeSequence(bytes, c);
    if (length == 0) {
      *out++ = static_cast<char16_t>(kEscapedByteBase + lead);
      bytes.remove_prefix(1);
      continue;
    }
    if (c >= 0x10000) {
      *out++ = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      *out++ = static_cast<char16_t>(c);
    }
    bytes.remove_prefix(length);
  }
  return out;
}

void appendUtf8Lossless(std::u16string_view text, std::string& bytes) {
  const size_t start = bytes.size();
  bytes.resize(start + 3 * text.size());  // no unit makes more than three bytes
  bytes.resize(static_cast<size_t>(writeUtf8Lossless(text, bytes.data() + start) - bytes.data()));
}

char* writeUtf8Lossless(std::u16string_view text, char* out) {
  const size_t run = copyAsciiRun(text, out);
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
  return out;
}

bool holdsSurrogate(std::u16string_view text) {
  return anyUnit(text, [](EightUnits units) { return (units & 0xF800) == 0xD800; });
}

void appendUtf8CodePoint(char32_t codePoint, std::string& bytes) {
  char buffer[4];
  bytes.append(buffer, writeUtf8(codePoint, buffer));
}

std::string encodeUtf8Lossless(std::u16string_view text) {
  std::string bytes;
  appendUtf8Lossless(text, bytes);
  return bytes;
}

}  // namespace tolbrisk
