// The console on Windows: CR LF line ends; UTF-16 straight to the console window when
// standard output is one, UTF-8 bytes when it is redirected; key presses from console input
// records, or byte by byte when standard input is redirected.
#include "tolbrisk/platform/console.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "common/key_bytes.h"
#include "common/shown_name.h"
#include "tolbrisk/platform/text_encoding.h"
#include "win32_error.h"

namespace tolbrisk {
namespace {

constexpr size_t kBufferLimit = 32 * 1024;

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return GetConsoleMode(handle, &mode) != 0;
}

// How long buffered output may wait while the program goes on working.
constexpr ULONGLONG kFlushDelayMs = 100;

struct Output {
  HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  bool toConsole = isConsole(handle);  // a person watching sees each line at once
  std::u16string buffer;
  ULONGLONG lastFlushMs = GetTickCount64();  // a few nanoseconds, ticking every 10 to 16 ms
  bool failed = false;                       // some output could not be written
};

Output& output() {
  static Output out;
  return out;
}

// Where this thread's lines go instead of the console, if anywhere.
thread_local CapturedLines* capturedLines = nullptr;

void writeToConsole(HANDLE handle, std::u16string_view text) {
  while (!text.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(text.size(), 8192));
    DWORD written = 0;
    if (!WriteConsoleW(handle, text.data(), chunk, &written, nullptr) || written == 0) {
      output().failed = true;
      return;
    }
    text.remove_prefix(written);
  }
}

void writeToFile(HANDLE handle, std::u16string_view text) {
  if (text.empty()) return;
  // The same UTF-8 as on Linux: a lone surrogate in a name is kept, not replaced, so the log
  // still names the file.
  std::string bytes;
  appendUtf8Lossless(text, bytes);
  std::string_view rest = bytes;
  while (!rest.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, rest.data(), static_cast<DWORD>(rest.size()), &written, nullptr) ||
        written == 0) {
      // Standard output is gone (a closed pipe, a full disk): there is nowhere left to say so,
      // and the exit code tells.
      output().failed = true;
      return;
    }
    rest.remove_prefix(written);
  }
}

void reportReadFailure() {
  writeLine(u"Failed to read a key from standard input: " + win32ErrorText(GetLastError()));
}

// Redirected input: the next byte, or -1 at its end. There is no sequence to wait for.
int readInputByte(bool) {
  unsigned char byte = 0;
  DWORD read = 0;
  if (ReadFile(GetStdHandle(STD_INPUT_HANDLE), &byte, 1, &read, nullptr)) return read == 1 ? byte : -1;
  if (GetLastError() != ERROR_BROKEN_PIPE) reportReadFailure();  // a closed pipe is its end
  return -1;
}

bool isModifierAlone(WORD virtualKey) {
  switch (virtualKey) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_LWIN:
    case VK_RWIN:
      return true;
    default:
      return false;
  }
}

// The key's identity is its virtual key code, so Shift, Caps Lock and the rest do not matter.
KeyPress readConsoleKey(HANDLE input) {
  for (;;) {
    INPUT_RECORD record{};
    DWORD count = 0;
    if (!ReadConsoleInputW(input, &record, 1, &count)) {
      reportReadFailure();
      return {};
    }
    if (count != 1 || record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& event = record.Event.KeyEvent;
    if (!event.bKeyDown || isModifierAlone(event.wVirtualKeyCode)) continue;
    KeyPress press{Key::Other, u""};
    if (event.uChar.UnicodeChar != 0)
      press.character.push_back(static_cast<char16_t>(event.uChar.UnicodeChar));
    if (event.wVirtualKeyCode == 'Y') press.key = Key::Y;
    if (event.wVirtualKeyCode == 'N') press.key = Key::N;
    if (event.wVirtualKeyCode == VK_ESCAPE) press.key = Key::Escape;
    return press;
  }
}

}  // namespace

void writeText(std::u16string_view text) {
  Output& out = output();
  out.buffer += text;
  if (out.buffer.size() >= kBufferLimit) flushConsole();
}

void writeLine(std::u16string_view text) {
  writeLine({LinePiece{text}});
}

void writeLine(std::initializer_list<LinePiece> pieces) {
  if (capturedLines != nullptr) {
    appendPieces(capturedLines->units, pieces);
    capturedLines->units += u"\r\n";
    return;
  }
  Output& out = output();
  appendPieces(out.buffer, pieces);
  out.buffer += u"\r\n";
  // To a file or pipe the line waits for flushConsoleWhenDue even past the limit: it may name a
  // move not yet made, and a run killed right after a flush would leave it in the saved record.
  if (out.toConsole) flushConsole();
}

void flushConsole() {
  Output& out = output();
  if (out.toConsole) {
    writeToConsole(out.handle, out.buffer);
  } else {
    writeToFile(out.handle, out.buffer);
  }
  out.buffer.clear();
  out.lastFlushMs = GetTickCount64();
}

void flushConsoleWhenDue() {
  if (capturedLines != nullptr) return;
  Output& out = output();
  if (out.buffer.size() >= kBufferLimit ||
      (!out.buffer.empty() && GetTickCount64() - out.lastFlushMs >= kFlushDelayMs)) {
    flushConsole();
  }
}

void captureLines(CapturedLines* lines) {
  capturedLines = lines;
}

void writeCaptured(CapturedLines& lines) {
  Output& out = output();
  out.buffer += lines.units;
  lines.units.clear();
  if (out.toConsole) flushConsole();
}

Key readKey() {
  flushConsole();
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const KeyPress press = isConsole(input) ? readConsoleKey(input) : readKeyFromBytes(readInputByte, false);
  writeText(echoOf(press));
  flushConsole();
  return press.key;
}

bool inputIsTerminal() {
  return isConsole(GetStdHandle(STD_INPUT_HANDLE));
}

bool outputIsTerminal() {
  return output().toConsole;
}

bool outputFailed() {
  return output().failed;
}

}  // namespace tolbrisk
