#include "tolbrisk/platform/text_encoding.h"

#include <gtest/gtest.h>

#include <random>

namespace tolbrisk {
namespace {

struct DecodeCase {
  const char* what;
  std::string bytes;
  std::u16string text;
};

TEST(TextEncoding, DecodesValidUtf8AndEscapesEveryInvalidByte) {
  const DecodeCase cases[] = {
      {"ascii", "IMG_0042.JPG", u"IMG_0042.JPG"},
      {"two bytes", "caf\xC3\xA9", u"caf\u00E9"},
      {"three bytes", "\xE2\x82\xAC", u"\u20AC"},
      {"four bytes as a surrogate pair", "\xF0\x9F\x93\xB7", u"\U0001F4F7"},
      {"pair whose low half looks like an escaped byte", "\xF0\x90\x82\x80", u"\U00010080"},
      {"lone continuation byte", "a\x80z", u"a\xDC80z"},
      {"latin-1 byte", "caf\xE9", u"caf\xDCE9"},
      {"overlong slash", "\xC0\xAF", u"\xDCC0\xDCAF"},
      {"overlong three bytes", "\xE0\x80\xAF", u"\xDCE0\xDC80\xDCAF"},
      {"encoded surrogate", "\xED\xA0\x80", u"\xDCED\xDCA0\xDC80"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\xDCF4\xDC90\xDC80\xDC80"},
      {"truncated at the end", "x\xE2\x82", u"x\xDCE2\xDC82"},
      {"sequence cut by ascii", "\xE2\x82z", u"\xDCE2\xDC82z"},
      {"0xFF", "\xFF", u"\xDCFF"},
      // Long lines go eight units at a time while they are ASCII.
      {"long ascii then a pair across eight", "/photos/IMG_0042\xF0\x9F\x93\xB7.JPG > RegEx 1 > x",
       u"/photos/IMG_0042\U0001F4F7.JPG > RegEx 1 > x"},
      {"ascii whose last eight overlap the first", "IMG_0000042.JPG", u"IMG_0000042.JPG"},
      {"ascii, then the last eight astride a character", "IMG_00042.\xC3\xA9", u"IMG_00042.\u00E9"},
      {"a pair astride eight",
       "1234567\xF0\x9F\x93\xB7\xFF"
       "234567890123456",
       u"1234567\U0001F4F7\xDCFF"
       "234567890123456"},
  };
  for (const DecodeCase& c : cases) {
    EXPECT_EQ(decodeUtf8Lossless(c.bytes), c.text) << c.what;
    EXPECT_EQ(encodeUtf8Lossless(c.text), c.bytes) << c.what;
  }
}

TEST(TextEncoding, EncodesForeignLoneSurrogatesInTheirThreeByteForm) {
  EXPECT_EQ(encodeUtf8Lossless(u"a\xD800"), "a\xED\xA0\x80");
  EXPECT_EQ(encodeUtf8Lossless(u"\xDC00z"), "\xED\xB0\x80z");
  EXPECT_EQ(encodeUtf8Lossless(u"\xDBFF\xDBFF"), "\xED\xAF\xBF\xED\xAF\xBF");
  EXPECT_EQ(decodeUtf8Lossless(encodeUtf8Lossless(u"\xD800")), u"\xDCED\xDCA0\xDC80");
}

// Eight units a step with the last step overlapping: a surrogate must be seen at every place
// of names of every length around those steps, and the units beside the range never.
TEST(TextEncoding, HoldsSurrogateSeesOneWhereverItIs) {
  EXPECT_FALSE(holdsSurrogate(u""));
  for (size_t length = 1; length <= 20; ++length) {
    for (size_t at = 0; at < length; ++at) {
      for (const char16_t unit : {u'\xD800', u'\xDBFF', u'\xDC80', u'\xDFFF', u'\xD7FF', u'\xE000'}) {
        std::u16string text(length, u'a');
        text[at] = unit;
        EXPECT_EQ(holdsSurrogate(text), unit >= 0xD800 && unit <= 0xDFFF) << length << " " << at;
      }
    }
  }
}

void expectRoundTrip(const std::string& bytes) {
  ASSERT_EQ(encodeUtf8Lossless(decodeUtf8Lossless(bytes)), bytes);
}

TEST(TextEncoding, EveryShortByteStringSurvivesTheRoundTrip) {
  std::string bytes(2, '\0');
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b) {
      bytes[0] = static_cast<char>(a);
      bytes[1] = static_cast<char>(b);
      expectRoundTrip(bytes);
      expectRoundTrip(bytes.substr(0, 1));
    }
  }
}

TEST(TextEncoding, RandomByteStringsSurviveTheRoundTrip) {
  // Bytes near the edges of the UTF-8 ranges, where the faults live.
  const unsigned char alphabet[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0,
                                    0xC1, 0xC2, 0xDF, 0xE0, 0xED, 0xEF, 0xF0, 0xF4, 0xF5, 0xFF};
  std::mt19937 random(42);
  std::uniform_int_distribution<size_t> pick(0, sizeof alphabet - 1), length(1, 9);
  for (int i = 0; i < 200'000; ++i) {
    std::string bytes(length(random), '\0');
    for (char& b : bytes) b = static_cast<char>(alphabet[pick(random)]);
    expectRoundTrip(bytes);
  }
}

}  // namespace
}  // namespace tolbrisk
