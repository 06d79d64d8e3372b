// UTF-8 at the platform's edge. Names on Linux are bytes that need not be valid UTF-8: every
// byte that is not part of a valid sequence becomes the lone surrogate U+DC80..U+DCFF
// (as Python's surrogateescape does) and turns back into the same byte, so any byte string
// survives the round trip bytes -> text -> bytes unchanged. Characters beyond U+FFFF are
// surrogate pairs in the text. A lone surrogate outside U+DC80..U+DCFF (which decoding never
// yields) is encoded in the three-byte form of its value.
#pragma once

#include <string>
#include <string_view>

namespace tolbrisk {

std::u16string decodeUtf8Lossless(std::string_view bytes);
std::string encodeUtf8Lossless(std::u16string_view text);

// The UTF-8 form appended to what the caller holds, for writers that keep one buffer.
void appendUtf8Lossless(std::u16string_view text, std::string& bytes);

// The same conversions written at out, which has room for three bytes a unit (UTF-8) or one
// unit a byte (UTF-16); each returns the end of what it wrote. For a buffer kept at its size,
// whose room ahead need not be zeroed before each write as a string's would.
char* writeUtf8Lossless(std::u16string_view text, char* out);
char16_t* writeUtf16Lossless(std::string_view bytes, char16_t* out);

// True when text holds a surrogate, half of a pair or alone: the only units whose UTF-8 form
// needs more than a look at the unit itself.
bool holdsSurrogate(std::u16string_view text);

// The UTF-8 form (1 to 4 bytes) of one code point up to U+10FFFF, appended to bytes, for
// formats that map surrogates to code points of their own.
void appendUtf8CodePoint(char32_t codePoint, std::string& bytes);

}  // namespace tolbrisk
