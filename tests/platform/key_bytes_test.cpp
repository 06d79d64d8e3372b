// Key presses from bytes, as a pipe or a terminal delivers them.
#include "common/key_bytes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tolbrisk {
namespace {

std::string script;  // the bytes still to come
size_t next = 0;

int readScripted(bool) {
  return next < script.size() ? static_cast<unsigned char>(script[next++]) : -1;
}

struct Press {
  Key key;
  std::u16string character;
  bool operator==(const Press&) const = default;
};

void PrintTo(const Press& p, std::ostream* os) {
  *os << static_cast<int>(p.key) << "/" << p.character.size();
}

std::vector<Press> readAll(const std::string& bytes, bool terminal) {
  script = bytes;
  next = 0;
  std::vector<Press> presses;
  for (KeyPress press; (press = readKeyFromBytes(readScripted, terminal)).key != Key::EndOfInput;) {
    presses.push_back({press.key, press.character});
  }
  return presses;
}

struct Case {
  const char* what;
  std::string bytes;
  bool terminal;
  std::vector<Press> presses;
};

TEST(KeyBytes, NamesKeysByIdentityAndTakesSequencesWhole) {
  const Case cases[] = {
      {"Y and N in either case",
       "yYnN",
       false,
       {{Key::Y, u"y"}, {Key::Y, u"Y"}, {Key::N, u"n"}, {Key::N, u"N"}}},
      {"Ctrl held", "\x19\x0E", true, {{Key::Y, u"\x19"}, {Key::N, u"\x0E"}}},
      {"Alt held", "\x1By\x1BN", true, {{Key::Y, u"y"}, {Key::N, u"N"}}},
      {"lone Escape", "\x1B", true, {{Key::Escape, u"\x1B"}}},
      {"Escape in a pipe is never a sequence",
       "\x1B[A",
       false,
       {{Key::Escape, u"\x1B"}, {Key::Other, u"["}, {Key::Other, u"A"}}},
      {"arrow, then a key", "\x1B[Ay", true, {{Key::Other, u""}, {Key::Y, u"y"}}},
      {"function keys",
       "\x1BOP\x1B[15~\x1B[[A\x1B[1;5C",
       true,
       {{Key::Other, u""}, {Key::Other, u""}, {Key::Other, u""}, {Key::Other, u""}}},
      {"one UTF-8 character is one key",
       "\xC3\xA9\xF0\x9F\x93\xB7",
       false,
       {{Key::Other, u"\u00E9"}, {Key::Other, u"\U0001F4F7"}}},
      {"a broken sequence leaves the next key whole",
       "\xC3y\xFF",
       false,
       {{Key::Other, u"\xDCC3"}, {Key::Y, u"y"}, {Key::Other, u"\xDCFF"}}},
      {"cut short by the end of input", "\xE2\x82", false, {{Key::Other, u"\xDCE2\xDC82"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(readAll(c.bytes, c.terminal), c.presses) << c.what;
}

TEST(KeyBytes, EchoesVisibleCharactersOnly) {
  EXPECT_EQ(echoOf({Key::Y, u"y"}), u"y");
  EXPECT_EQ(echoOf({Key::Other, u"\t"}), u"\t");
  EXPECT_EQ(echoOf({Key::Other, u"\U0001F4F7"}), u"\U0001F4F7");
  for (const char16_t* control : {u"\x1B", u"\r", u"\n", u"\x19", u"\x7F", u""}) {
    EXPECT_EQ(echoOf({Key::Other, control}), u"");
  }
}

}  // namespace
}  // namespace tolbrisk
