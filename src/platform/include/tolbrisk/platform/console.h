// The console: lines of text out, single key presses in. The program's whole user interface.
// Output is buffered for speed and kept in order; it is flushed before every key read, by
// flushConsoleWhenDue() once it has waited long enough or filled the buffer, and by
// flushConsole(), which the program calls before it exits. On a terminal (a console) each line
// goes out at once; to a file or pipe lines go out only at those calls, which the renaming pass
// makes only where every line written names a move finished (or is followed by its failure), so
// that a saved record never claims a move a killed run did not make.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace tolbrisk {

// Writes text followed by the platform's line end.
void writeLine(std::u16string_view text);

// A piece of a line: a text written as it is, or a file or folder name, written as
// appendShownName would append it.
struct LinePiece {
  std::u16string_view text;
  bool isName = false;
};

// Writes the pieces one after the other, then the line end: a line of names is written with no
// copy of it made first.
void writeLine(std::initializer_list<LinePiece> pieces);

// Writes text without a line end, so that what is written next continues on the same line.
void writeText(std::u16string_view text);

// Writes everything buffered so far.
void flushConsole();

// Writes everything buffered when the last write is 100 ms or more ago, or when the buffer is
// full, so that a run killed without warning leaves its record at most about that far behind the
// disk. Cheap enough to call for every file; called only between one file's lines and the next.
void flushConsoleWhenDue();

// Lines a thread other than the console's writes, held for the console's thread to write in
// its turn, already as the console buffers them (names shown, line ends included): on Linux the
// first `used` bytes of bytes, in UTF-8; on Windows units, in UTF-16.
struct CapturedLines {
  std::string bytes;
  std::size_t used = 0;
  std::u16string units;
};

// From now on the lines this thread writes go into lines instead of the console (nullptr: to the
// console again); flushConsoleWhenDue then does nothing in this thread, as its lines are not out.
void captureLines(CapturedLines* lines);

// Writes the captured lines, as writeLine would have written them, and empties lines.
void writeCaptured(CapturedLines& lines);

// The identity of a key press, not its character: the Y key is Y with or without Shift or
// Caps Lock. EndOfInput means no key can ever come (input is not a terminal and is exhausted).
enum class Key { Y, N, Escape, Other, EndOfInput };

// Waits for one key press (a modifier key alone does not count) and echoes its character,
// where it has one, with no line end.
Key readKey();

// True when standard input is a terminal (on Windows a console): a person there can press a key.
bool inputIsTerminal();

// True when standard output is a terminal (on Windows a console): a person reads it there.
bool outputIsTerminal();

// Appends a file or folder name to a line as it may be shown: on a terminal or console with
// control characters (C0, DEL, C1) written as \xHH, so that a name cannot send the terminal
// commands; redirected, unchanged, so that a log names the file byte for byte.
void appendShownName(std::u16string& line, std::u16string_view name);

// The name alone as appendShownName would append it.
std::u16string shownName(std::u16string_view name);

// Writes text on a line of its own and below it a line of spaces and a caret under the unit at
// offset (at text's end: just after it), both indented by four spaces, as a pattern's error is
// pointed at. On a terminal the text is shown as names are and the caret stands in the column
// the terminal gives that unit, as far as it gives characters the common widths (East Asian
// wide two, combining marks none); redirected, columns are UTF-16 units, as offsets count.
void writeCaretUnder(std::u16string_view text, size_t offset);

// True once some output could not be written (a closed pipe, a full disk). Nothing stops for
// it, as each move stands on its own, but the run must not end as a success.
bool outputFailed();

}  // namespace tolbrisk
