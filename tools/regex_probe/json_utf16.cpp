#include "json_utf16.h"

#include <cstdint>

#include "tolbrisk/platform/text_encoding.h"

namespace tolbrisk::probe {
namespace {

constexpr char32_t kSurrogateBase = 0x10F800;  // stands for code unit 0xD800
constexpr char32_t kSurrogateUnits = 0x800;

bool isSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDFFF;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four hex digits at text[at..at+4), or -1.
long readHex4(std::string_view text, size_t at) {
  if (at + 4 > text.size()) return -1;
  long value = 0;
  for (size_t i = at; i < at + 4; ++i) {
    int digit = hexValue(text[i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

void appendEscape(std::string& out, char16_t unit) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
}

}  // namespace

Json parseJsonLine(std::string_view line) {
  // Backslashes occur only inside JSON strings, so escapes can be found without tracking them.
  std::string rewritten;
  rewritten.reserve(line.size());
  for (size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\' || i + 1 >= line.size()) {
      rewritten += line[i];
      continue;
    }
    long unit = line[i + 1] == 'u' ? readHex4(line, i + 2) : -1;
    if (unit >= 0 && isSurrogate(static_cast<char32_t>(unit))) {
      appendUtf8CodePoint(kSurrogateBase + static_cast<char32_t>(unit) - 0xD800, rewritten);
      i += 5;
    } else {
      rewritten += line.substr(i, 2);
      ++i;
    }
  }
  return Json::parse(rewritten);
}

std::u16string toUtf16(const std::string& text) {
  // nlohmann has validated the UTF-8 already.
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    auto byte = static_cast<unsigned char>(text[i]);
    int extra = byte < 0x80 ? 0 : byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
    char32_t cp = extra == 0 ? byte : byte & (0x3F >> extra);
    for (int k = 1; k <= extra && i + k < text.size(); ++k)
      cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += static_cast<size_t>(extra) + 1;
    if (cp >= kSurrogateBase && cp < kSurrogateBase + kSurrogateUnits) {
      out += static_cast<char16_t>(cp - kSurrogateBase + 0xD800);
    } else if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

std::string fromUtf16(std::u16string_view text) {
  // Every surrogate, paired or not, becomes its stand-in, so dumpJsonLine can write it alone.
  std::string out;
  out.reserve(text.size());
  for (char16_t unit : text)
    appendUtf8CodePoint(isSurrogate(unit) ? kSurrogateBase + unit - 0xD800 : char32_t{unit}, out);
  return out;
}

std::string dumpJsonLine(const Json& value) {
  // With ensure_ascii, nlohmann writes a stand-in as the pair \udbfe\udcXX..\udbff\udfff.
  std::string dumped = value.dump(-1, ' ', true);
  std::string out;
  out.reserve(dumped.size());
  for (size_t i = 0; i < dumped.size(); ++i) {
    if (dumped[i] != '\\' || i + 1 >= dumped.size()) {
      out += dumped[i];
      continue;
    }
    long high = dumped[i + 1] == 'u' ? readHex4(dumped, i + 2) : -1;
    long low = high >= 0xDBFE && high <= 0xDBFF && i + 7 < dumped.size() && dumped[i + 6] == '\\' &&
                       dumped[i + 7] == 'u'
                   ? readHex4(dumped, i + 8)
                   : -1;
    if (low >= 0xDC00 && low <= 0xDFFF) {
      auto cp = static_cast<char32_t>(0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00));
      appendEscape(out, static_cast<char16_t>(cp - kSurrogateBase + 0xD800));
      i += 11;
    } else {
      out += dumped.substr(i, 2);
      ++i;
    }
  }
  return out;
}

}  // namespace tolbrisk::probe
