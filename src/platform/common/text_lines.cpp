#include "tolbrisk/platform/text_lines.h"

#include "file_read.h"
#include "tolbrisk/platform/text_encoding.h"

#include <utility>

namespace tolbrisk {
namespace {

constexpr std::size_t kChunk = 1 << 16;

// Reads the next chunk after what is left unread; false at the end of the file or on failure.
bool readMore(TextLines& lines) {
  if (lines.fileEnded) return false;
  lines.bytes.erase(0, lines.at);
  lines.at = 0;
  const std::size_t kept = lines.bytes.size();
  lines.bytes.resize(kept + kChunk);
  const std::ptrdiff_t got = readFileBytes(lines.handle, lines.bytes.data() + kept, kChunk, lines.reason);
  lines.bytes.resize(kept + (got > 0 ? static_cast<std::size_t>(got) : 0));
  if (got <= 0) lines.fileEnded = true;
  return got > 0;
}

// Where the line that starts at lines.at ends (the offset of its LF), or npos.
std::size_t lineEnd(const TextLines& lines, std::size_t from) {
  if (!lines.utf16) return lines.bytes.find('\n', from);
  for (std::size_t at = from; at + 1 < lines.bytes.size(); at += 2) {
    if (lines.bytes[at] == '\n' && lines.bytes[at + 1] == '\0') return at;
  }
  return std::string::npos;
}

void decodeLine(const TextLines& lines, std::size_t end, std::u16string& line) {
  const std::string_view bytes = std::string_view(lines.bytes).substr(lines.at, end - lines.at);
  line.clear();
  if (!lines.utf16) {
    line = decodeUtf8Lossless(bytes);
  } else {
    line.resize(bytes.size() / 2);
    for (std::size_t unit = 0; unit < line.size(); ++unit) {
      line[unit] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * unit]) |
                                         static_cast<unsigned char>(bytes[2 * unit + 1]) << 8);
    }
  }
  if (!line.empty() && line.back() == u'\r') line.pop_back();
  if (lines.utf16) {
    if (std::optional<std::u16string> text = textBehindOemReading(line)) line = std::move(*text);
  }
}

// Looks at the file's first bytes for a byte-order mark.
void startReading(TextLines& lines) {
  lines.started = true;
  while (lines.bytes.size() < 3 && readMore(lines)) {
  }
  const std::string_view head(lines.bytes);
  if (head.starts_with("\xFF\xFE")) {
    lines.utf16 = true;
    lines.at = 2;
  } else if (head.starts_with("\xEF\xBB\xBF")) {
    lines.at = 3;
  }
}

}  // namespace

std::u16string openTextLines(TextLines& lines, std::u16string_view path) {
  lines = TextLines{};
  std::u16string reason;
  lines.handle = openFileToRead(path, reason);
  return reason;
}

LineRead readTextLine(TextLines& lines, std::u16string& line) {
  if (!lines.started) startReading(lines);
  std::size_t searched = lines.at;
  for (;;) {
    const std::size_t end = lineEnd(lines, searched);
    if (end != std::string::npos) {
      decodeLine(lines, end, line);
      lines.at = end + (lines.utf16 ? 2 : 1);
      return LineRead::Line;
    }
    // What was searched stays searched after the buffer moves: a long line costs one pass.
    const std::size_t unread = lines.bytes.size() - lines.at;
    const std::size_t searchedAhead = lines.utf16 ? unread & ~std::size_t{1} : unread;
    if (!readMore(lines)) break;
    searched = searchedAhead;
  }
  if (!lines.reason.empty()) return LineRead::Failed;
  if (lines.at >= lines.bytes.size()) return LineRead::End;
  decodeLine(lines, lines.bytes.size(), line);
  lines.at = lines.bytes.size();
  return LineRead::LastLine;
}

void closeTextLines(TextLines& lines) {
  if (lines.handle >= 0) closeFileToRead(lines.handle);
  lines.handle = -1;
}

}  // namespace tolbrisk
