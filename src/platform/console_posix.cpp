// The console on Linux: UTF-8 and LF on standard output, key presses from a terminal in raw
// mode, or byte by byte from whatever else standard input is.
#include "tolbrisk/platform/console.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <string>

#include "common/key_bytes.h"
#include "common/shown_name.h"
#include "posix_error.h"
#include "tolbrisk/platform/text_encoding.h"

namespace tolbrisk {
namespace {

constexpr size_t kBufferLimit = 64 * 1024;
// How long the rest of an arrow or function key's sequence may take after its ESC; a lone
// ESC is the Escape key once this has passed.
constexpr int kSequenceWaitMs = 100;

// How long buffered output may wait while the program goes on working.
constexpr long long kFlushDelayNs = 100'000'000;

// The coarse clock costs a few nanoseconds and ticks every few milliseconds: plenty for that.
// In nanoseconds, so that the test made for every file is a subtraction and a compare.
long long nanosecondsNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return now.tv_sec * 1'000'000'000LL + now.tv_nsec;
}

// A closed pipe (| head, a pager quit early) must fail a write, not end the pass halfway: the
// run finishes and says so by its exit code.
bool ignoreBrokenPipe() {
  return signal(SIGPIPE, SIG_IGN) != SIG_ERR;
}

struct Output {
  // What waits to be written: the first `used` bytes of a buffer kept at its size, so that text
  // is encoded straight into it with no room zeroed ahead of each line.
  std::string buffer = std::string(kBufferLimit + 4096, '\0');
  size_t used = 0;
  bool toTerminal = isatty(STDOUT_FILENO) == 1;  // a person watching sees each line at once
  long long lastFlushNs = nanosecondsNow();
  bool pipeSignalIgnored = ignoreBrokenPipe();
  bool failed = false;  // some output could not be written
};

// Inlined where it is used: every line and every file asks for it.
[[gnu::always_inline]] inline Output& output() {
  static Output out;
  return out;
}

// Where this thread's lines go instead of the console, if anywhere.
thread_local CapturedLines* capturedLines = nullptr;

// The terminal's own mode while a key is read raw, for the signal handlers to put back.
termios savedMode;
volatile sig_atomic_t rawModeOn = 0;

constexpr int kRestoredSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Puts the terminal back, then lets the signal do what it would have done.
void restoreAndReraise(int signalNumber) {
  if (rawModeOn != 0) tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

// The signal dispositions in force before a raw key read, to put back after it.
struct RawMode {
  struct sigaction previous[std::size(kRestoredSignals)];
};

void restoreHandlers(const RawMode& raw) {
  for (size_t i = 0; i < std::size(kRestoredSignals); ++i) {
    if (raw.previous[i].sa_handler != SIG_IGN) sigaction(kRestoredSignals[i], &raw.previous[i], nullptr);
  }
}

// Bytes waiting on standard input, ready to be read.
int pendingInput() {
  int count = 0;
  return ioctl(STDIN_FILENO, FIONREAD, &count) == 0 ? count : 0;
}

// Input still waiting when the last raw read ended: typed while the terminal's echo was off,
// so the terminal never showed it.
bool unechoedInputAhead = false;

// False when the terminal cannot be put in raw mode; nothing is changed then. Line editing
// goes off before echo does, and what is waiting in between was typed while the terminal still
// echoed by itself: a key typed in the moment between the prompt and the raw read. The
// terminal has shown that key already, so echoedByTerminal tells the caller not to show it
// again; a key typed once echo is off is the program's to show.
bool enterRawMode(RawMode& raw, bool& echoedByTerminal) {
  if (tcgetattr(STDIN_FILENO, &savedMode) != 0) return false;
  struct sigaction restore {};
  restore.sa_handler = restoreAndReraise;
  sigemptyset(&restore.sa_mask);
  for (size_t i = 0; i < std::size(kRestoredSignals); ++i) {
    sigaction(kRestoredSignals[i], nullptr, &raw.previous[i]);
    // A signal the program was started to ignore (nohup, a background job) stays ignored.
    if (raw.previous[i].sa_handler != SIG_IGN) sigaction(kRestoredSignals[i], &restore, nullptr);
  }
  termios mode = savedMode;
  // One key, not taken as a signal: Ctrl-C is read as a byte and acted on below.
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ISIG | IEXTEN);
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | ISTRIP);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  rawModeOn = 1;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &mode) == 0) {
    echoedByTerminal = (savedMode.c_lflag & ECHO) != 0 && !unechoedInputAhead && pendingInput() > 0;
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    if (tcsetattr(STDIN_FILENO, TCSANOW, &mode) == 0) return true;
    tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
  }
  rawModeOn = 0;
  restoreHandlers(raw);
  return false;
}

void leaveRawMode(const RawMode& raw) {
  unechoedInputAhead = pendingInput() > 0 || hasByteReadAhead();
  tcsetattr(STDIN_FILENO, TCSANOW, &savedMode);
  rawModeOn = 0;
  restoreHandlers(raw);
}

void writeBytes(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      output().failed = true;  // there is nowhere left to say so: the exit code tells
      return;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
}

void reportReadFailure() {
  writeLine(u"Failed to read a key from standard input: " + systemReason(errno));
}

int readInputByte(bool soon) {
  if (soon) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (poll(&input, 1, kSequenceWaitMs) <= 0) return -1;
  }
  unsigned char byte = 0;
  for (;;) {
    const ssize_t n = read(STDIN_FILENO, &byte, 1);
    if (n == 1) return byte;
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) reportReadFailure();
    return -1;
  }
}

// Room for bytes more after the `used` bytes of buffer; it grows only for a text too long for the
// room it has.
char* roomFor(std::string& buffer, size_t used, size_t bytes) {
  const size_t room = used + bytes;
  if (room > buffer.size()) buffer.resize(std::max(room, 2 * buffer.size()));
  return buffer.data() + used;
}

// Encodes text and, with lineEnd, a line end after the `used` bytes of buffer. No unit makes
// more than three bytes.
void bufferText(std::string& buffer, size_t& used, std::u16string_view text, bool lineEnd) {
  char* end = writeUtf8Lossless(text, roomFor(buffer, used, 3 * text.size() + 1));
  if (lineEnd) *end++ = '\n';
  used = static_cast<size_t>(end - buffer.data());
}

// Each piece encoded straight into buffer, with room made once for the whole line.
void bufferPieces(std::string& buffer, size_t& used, std::initializer_list<LinePiece> pieces) {
  size_t units = 0;
  for (const LinePiece& piece : pieces) units += piece.text.size();
  char* end = roomFor(buffer, used, 3 * units + 1);
  for (const LinePiece& piece : pieces) end = writeUtf8Lossless(piece.text, end);
  *end++ = '\n';
  used = static_cast<size_t>(end - buffer.data());
}

}  // namespace

void writeText(std::u16string_view text) {
  Output& out = output();
  bufferText(out.buffer, out.used, text, false);
  if (out.used >= kBufferLimit) flushConsole();
}

// A line to a file or pipe waits for flushConsoleWhenDue even past the limit: it may name a move
// not yet made, and a run killed right after a flush would leave it in the saved record.
void writeLine(std::u16string_view text) {
  if (capturedLines != nullptr) return bufferText(capturedLines->bytes, capturedLines->used, text, true);
  Output& out = output();
  bufferText(out.buffer, out.used, text, true);
  if (out.toTerminal) flushConsole();
}

void writeLine(std::initializer_list<LinePiece> pieces) {
  Output& out = output();
  if (out.toTerminal) {
    // Names are spelled out there, which takes room of its own: the line is made first.
    thread_local std::u16string line;
    line.clear();
    appendPieces(line, pieces);
    writeLine(line);
    return;
  }
  if (capturedLines != nullptr) return bufferPieces(capturedLines->bytes, capturedLines->used, pieces);
  bufferPieces(out.buffer, out.used, pieces);
}

// A big folder's lines go out as they are, with no copy into a buffer that would keep their size.
void writeCaptured(CapturedLines& lines) {
  Output& out = output();
  if (out.used + lines.used > kBufferLimit) {
    flushConsole();
    writeBytes(std::string_view(lines.bytes.data(), lines.used));
  } else {
    std::copy_n(lines.bytes.data(), lines.used, roomFor(out.buffer, out.used, lines.used));
    out.used += lines.used;
    if (out.toTerminal) flushConsole();
  }
  lines.used = 0;
}

void flushConsole() {
  Output& out = output();
  writeBytes(std::string_view(out.buffer.data(), out.used));
  out.used = 0;
  out.lastFlushNs = nanosecondsNow();
}

void flushConsoleWhenDue() {
  if (capturedLines != nullptr) return;
  Output& out = output();
  if (out.used >= kBufferLimit || (out.used != 0 && nanosecondsNow() - out.lastFlushNs >= kFlushDelayNs)) {
    flushConsole();
  }
}

void captureLines(CapturedLines* lines) {
  capturedLines = lines;
}

Key readKey() {
  const bool terminal = isatty(STDIN_FILENO) == 1;
  RawMode mode;
  bool echoedByTerminal = false;
  const bool raw = terminal && enterRawMode(mode, echoedByTerminal);
  flushConsole();  // the prompt is out before the wait
  const KeyPress press = readKeyFromBytes(readInputByte, terminal);
  if (raw && press.character == u"\x03") raise(SIGINT);  // Ctrl-C: restored by the handler
  if (raw) leaveRawMode(mode);
  // Where standard output is not the terminal, the echo there is the only record of the key.
  if (!echoedByTerminal || !output().toTerminal) writeText(echoOf(press));
  flushConsole();
  return press.key;
}

bool inputIsTerminal() {
  return isatty(STDIN_FILENO) == 1;
}

bool outputIsTerminal() {
  return output().toTerminal;
}

bool outputFailed() {
  return output().failed;
}

}  // namespace tolbrisk
