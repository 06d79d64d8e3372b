#include "recording_console.h"

namespace tolbrisk {

namespace testing {

std::u16string& recordedOutput() {
  static std::u16string output;
  return output;
}

std::deque<Key>& scriptedKeys() {
  static std::deque<Key> keys;
  return keys;
}

void resetConsole() {
  recordedOutput().clear();
  scriptedKeys().clear();
}

}  // namespace testing

void writeText(std::u16string_view text) {
  testing::recordedOutput() += text;
}

void writeLine(std::u16string_view text) {
  writeText(text);
  writeText(u"\n");
}

// Not a terminal: names are written as they are.
void writeLine(std::initializer_list<LinePiece> pieces) {
  for (const LinePiece& piece : pieces) writeText(piece.text);
  writeText(u"\n");
}

void flushConsole() {}
void flushConsoleWhenDue() {}

Key readKey() {
  auto& keys = testing::scriptedKeys();
  if (keys.empty()) return Key::EndOfInput;
  const Key key = keys.front();
  keys.pop_front();
  return key;
}

bool inputIsTerminal() {
  return false;
}

bool outputIsTerminal() {
  return false;
}

bool outputFailed() {
  return false;
}

}  // namespace tolbrisk
