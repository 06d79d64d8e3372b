// A saved output read line by line, in the encodings and line ends that the shells save it in.
#include "tolbrisk/platform/text_lines.h"

#include <gtest/gtest.h>

#include "scratch_folder.h"
#include "tolbrisk/platform/text_encoding.h"

namespace tolbrisk {
namespace {

struct Read {
  std::vector<std::u16string> lines;
  LineRead last = LineRead::End;  // how the reading ended, or LastLine where the file did so
  std::u16string reason;
};

Read readAll(const std::filesystem::path& path) {
  TextLines lines;
  Read read;
  read.reason = openTextLines(lines, decodeUtf8Lossless(path.string()));
  if (!read.reason.empty()) return read;
  std::u16string line;
  for (;;) {
    const LineRead got = readTextLine(lines, line);
    if (got == LineRead::Line || got == LineRead::LastLine) read.lines.push_back(line);
    if (got != LineRead::Line) {
      read.last = got;
      read.reason = lines.reason;
      break;
    }
  }
  closeTextLines(lines);
  return read;
}

// text as UTF-16 LE bytes, after the byte-order mark, as PowerShell 5.1 saves it.
std::string utf16File(std::u16string_view text) {
  std::string bytes = "\xFF\xFE";
  for (const char16_t unit : text) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

struct EncodingCase {
  const char* what;
  std::string bytes;
  std::vector<std::u16string> lines;
  LineRead last;
};

TEST(TextLines, ReadsEachSavedFormLineByLine) {
  const std::u16string longLine(100'000, u'\u00e9');  // spans chunks, two bytes a character in UTF-8
  const EncodingCase cases[] = {
      {"UTF-8 with LF", "a\nb c\n", {u"a", u"b c"}, LineRead::End},
      {"UTF-8 with CR LF", "a\r\n\r\nb\r\n", {u"a", u"", u"b"}, LineRead::End},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF\xC3\xA9\n", {u"\u00e9"}, LineRead::End},
      {"a last line without its end", "a\nb", {u"a", u"b"}, LineRead::LastLine},
      {"bytes that are not UTF-8 kept as in names",
       "\xFF"
       "a\n",
       {u"\xDCFF"
        u"a"},
       LineRead::End},
      {"empty", "", {}, LineRead::End},
      {"UTF-16 LE with CR LF",
       utf16File(u"C:\\a > RegEx 1 > \U0001F4F7\r\n\u0424\r\n"),
       {u"C:\\a > RegEx 1 > \U0001F4F7", u"\u0424"},
       LineRead::End},
      {"UTF-16 LE, a unit holding 0x0A as its high byte",
       utf16File(u"\u0a0d\u0d0a\r\n"),
       {u"\u0a0d\u0d0a"},
       LineRead::End},
      {"UTF-16 LE, a last line without its end", utf16File(u"a\r\nb"), {u"a", u"b"}, LineRead::LastLine},
      {"a line longer than a chunk, UTF-8",
       encodeUtf8Lossless(longLine) + "\nz\n",
       {longLine, u"z"},
       LineRead::End},
      {"a line longer than a chunk, UTF-16",
       utf16File(longLine + u"\r\nz"),
       {longLine, u"z"},
       LineRead::LastLine},
  };
  testing::ScratchFolder scratch;
  for (const EncodingCase& c : cases) {
    testing::writeFile(scratch.path / "saved.log", c.bytes);
    const Read read = readAll(scratch.path / "saved.log");
    EXPECT_EQ(read.lines, c.lines) << c.what;
    EXPECT_EQ(read.last, c.last) << c.what;
  }
}

TEST(TextLines, AFileThatCannotBeReadGivesTheSystemsReason) {
  testing::ScratchFolder scratch;
  EXPECT_NE(readAll(scratch.path / "missing.log").reason, u"");
  // A folder opens on some systems and fails at its first read.
  const Read folder = readAll(scratch.path);
  EXPECT_NE(folder.reason, u"");
  EXPECT_TRUE(folder.lines.empty());
}

}  // namespace
}  // namespace tolbrisk
