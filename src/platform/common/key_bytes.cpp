#include "common/key_bytes.h"

#include <utility>

#include "tolbrisk/platform/text_encoding.h"

namespace tolbrisk {
namespace {

constexpr int kEscape = 0x1B;

// A byte read ahead that did not belong to the character before it; it starts the next key.
int pendingByte = -1;

int nextByte(ReadByte readByte, bool soon) {
  if (pendingByte >= 0) return std::exchange(pendingByte, -1);
  return readByte(soon);
}

size_t sequenceLength(int lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;  // ASCII, or a byte that cannot begin a sequence
}

std::u16string readCharacter(int lead, ReadByte readByte) {
  std::string bytes(1, static_cast<char>(lead));
  for (size_t length = sequenceLength(lead); bytes.size() < length;) {
    const int b = nextByte(readByte, true);
    if (b < 0) break;
    if ((b & 0xC0) != 0x80) {
      pendingByte = b;
      break;
    }
    bytes.push_back(static_cast<char>(b));
  }
  return decodeUtf8Lossless(bytes);
}

// Y and N by the key whatever the modifiers: Ctrl turns them into control characters.
Key keyOfCharacter(std::u16string_view character) {
  if (character == u"y" || character == u"Y" || character == u"\x19") return Key::Y;
  if (character == u"n" || character == u"N" || character == u"\x0E") return Key::N;
  if (character == u"\x1B") return Key::Escape;
  return Key::Other;
}

// ESC [ parameters and intermediates, then one final byte; the Linux console's F1..F5 are
// ESC [ [ and a letter.
void skipControlSequence(ReadByte readByte) {
  int b = nextByte(readByte, true);
  if (b == '[') b = nextByte(readByte, true);
  while (b >= 0x20 && b <= 0x3F) b = nextByte(readByte, true);
}

}  // namespace

KeyPress readKeyFromBytes(ReadByte readByte, bool terminalSequences) {
  const int lead = nextByte(readByte, false);
  if (lead < 0) return {};
  if (lead != kEscape || !terminalSequences) {
    std::u16string character = readCharacter(lead, readByte);
    return {keyOfCharacter(character), std::move(character)};
  }
  const int next = nextByte(readByte, true);
  if (next < 0) return {Key::Escape, u"\x1B"};
  if (next == '[') {
    skipControlSequence(readByte);
    return {Key::Other, u""};
  }
  if (next == 'O') {
    nextByte(readByte, true);
    return {Key::Other, u""};
  }
  std::u16string character = readCharacter(next, readByte);  // Alt and a key
  return {keyOfCharacter(character), std::move(character)};
}

bool hasByteReadAhead() {
  return pendingByte >= 0;
}

std::u16string_view echoOf(const KeyPress& press) {
  const std::u16string_view c = press.character;
  const bool control = c.size() == 1 && ((c[0] < 0x20 && c[0] != u'\t') || c[0] == 0x7F);
  return control ? std::u16string_view() : c;
}

}  // namespace tolbrisk
