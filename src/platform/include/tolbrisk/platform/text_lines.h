// A text file read line by line as a stream, so that a file of any size costs one buffer: UTF-8
// (with or without a byte-order mark; bytes that are not UTF-8 kept as lone surrogates, as
// names are) or UTF-16 LE after its byte-order mark, as PowerShell 5.1's > writes it. Lines
// end with LF or CR LF. On Windows a UTF-16 line that PowerShell read from our UTF-8 in the
// console's OEM code page is turned back into what was written.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tolbrisk {

struct TextLines {
  std::intptr_t handle = -1;
  std::string bytes;  // read from the file and not yet handed out, from at on
  std::size_t at = 0;
  bool started = false;  // the byte-order mark, if any, was looked for
  bool utf16 = false;
  bool fileEnded = false;
  std::u16string reason;  // why a read failed
};

// Opens the file at path (relative to the current directory); on failure, the system's
// reason, else nothing.
std::u16string openTextLines(TextLines& lines, std::u16string_view path);

enum class LineRead {
  Line,      // a line and its line end
  LastLine,  // the file ends in this line, without a line end
  End,       // nothing more
  Failed,    // the file could not be read on (reason says why)
};

// The next line, without its line end.
LineRead readTextLine(TextLines& lines, std::u16string& line);

void closeTextLines(TextLines& lines);

}  // namespace tolbrisk
