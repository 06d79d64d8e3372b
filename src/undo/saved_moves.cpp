#include "saved_moves.h"

#include <array>

#include "tolbrisk/platform/filesystem.h"
#include "tolbrisk/platform/text_encoding.h"
#include "tolbrisk/settings/saved_lines.h"

namespace tolbrisk {
namespace {

// The lines a run writes after a renaming line when the file kept its old name.
constexpr std::array<std::u16string_view, 4> kNoMoveLines = {u"Skipped file", u"Not renamed",
                                                             u"Could not rename", u"Kept both names"};

// Lines of their own kind that may hold a renaming line's middle in a name they quote.
constexpr std::array<std::u16string_view, 9> kOtherLines = {
    u"RegEx ",     u"Could not ", u"Skipped file", u"Not renamed",          u"Kept both names",
    u"Undo from ", u"Line ",      u"Progressing ", u"Left by a stopped run"};

template <size_t N>
bool startsWithAny(std::u16string_view line, const std::array<std::u16string_view, N>& starts) {
  for (const std::u16string_view start : starts) {
    if (line.starts_with(start)) return true;
  }
  return false;
}

bool isSeparator(char16_t c) {
  return pathSeparators().find(c) != std::u16string_view::npos;
}

// An absolute path's start, as the lines show a file: "/" on Linux; "\\" or "C:\" on Windows.
bool startsWithPathRoot(std::u16string_view line) {
  if (!line.empty() && isSeparator(line[0])) return true;
  return line.size() >= 3 && line[1] == u':' && isSeparator(line[2]) &&
         ((line[0] >= u'A' && line[0] <= u'Z') || (line[0] >= u'a' && line[0] <= u'z'));
}

size_t lastSeparator(std::u16string_view line) {
  return line.find_last_of(pathSeparators());
}

bool holdsMiddle(std::u16string_view line) {
  return line.find(kRenamingMarkerStart) != std::u16string_view::npos ||
         line.find(kUndoMarker) != std::u16string_view::npos;
}

// The length of a renaming line's middle that starts at at, or 0.
size_t middleLengthAt(std::u16string_view rest, size_t at) {
  const std::u16string_view from = rest.substr(at);
  if (from.starts_with(kUndoMarker)) return kUndoMarker.size();
  if (!from.starts_with(kRenamingMarkerStart)) return 0;
  size_t end = kRenamingMarkerStart.size();
  const size_t digits = end;
  while (end < from.size() && from[end] >= u'0' && from[end] <= u'9') ++end;
  if (end == digits || !from.substr(end).starts_with(u" > ")) return 0;
  return end + 3;
}

std::uint32_t folderIndex(SavedMoves& saved, std::u16string_view folder) {
  // A run writes a folder's files one after the other: the last folder is nearly always the one.
  if (saved.folders.empty() || saved.folders.back() != folder) saved.folders.emplace_back(folder);
  return static_cast<std::uint32_t>(saved.folders.size() - 1);
}

void keepMove(SavedMoves& saved, std::u16string_view folder, std::u16string_view rest) {
  SavedMove move;
  move.lineNumber = saved.lineCount;
  move.folder = folderIndex(saved, folder) & 0x7FFFFFFF;
  // Text decoded from UTF-8 goes back to the same bytes; only a surrogate needs a look.
  const bool wide = holdsSurrogate(rest) && decodeUtf8Lossless(encodeUtf8Lossless(rest)) != rest;
  move.restIsWide = wide;
  if (wide) {
    move.restOffset = saved.wideRests.size();
    saved.wideRests += rest;
  } else {
    move.restOffset = saved.rests.size();
    appendUtf8Lossless(rest, saved.rests);
  }
  move.restLength =
      static_cast<std::uint32_t>((wide ? saved.wideRests.size() : saved.rests.size()) - move.restOffset);
  saved.moves.push_back(move);
}

// A line that turned out to be no move gives back all it took, so that memory grows with the
// moves alone, however many files a run skipped.
void dropLastMove(SavedMoves& saved) {
  const SavedMove& move = saved.moves.back();
  if (move.restIsWide) {
    saved.wideRests.resize(move.restOffset);
  } else {
    saved.rests.resize(move.restOffset);
  }
  const std::uint32_t folder = move.folder;
  saved.moves.pop_back();
  // Its folder too, where no move kept holds it.
  if (saved.moves.empty() || saved.moves.back().folder != folder) saved.folders.pop_back();
}

// Lines of a preview, or of a -c run before its question, moved nothing.
bool keepsMoves(const SavedMoves& saved) {
  return !saved.previewing && !saved.confirming;
}

// The banner as a whole, so that the part of a name after its line break is never taken for
// it.
bool isBanner(std::u16string_view line) {
  return line.starts_with(kBannerStart) && line.ends_with(kBannerEnd) && !holdsMiddle(line);
}

void endRun(SavedMoves& saved) {
  if (saved.previewing) {
    saved.previewSeen = true;
  } else if (saved.passBegun) {
    saved.passSeen = true;
  }
  saved.previewing = saved.confirming = saved.passBegun = false;
}

// A line that starts with a path: a renaming line when the rest after its folder splits into
// two names, else the start of one broken by a line break.
void readPathLine(SavedMoves& saved, std::u16string_view line) {
  const size_t separator = lastSeparator(line);
  const std::u16string_view folder = line.substr(0, separator + 1);
  const std::u16string_view rest = line.substr(separator + 1);
  if (!isReadable(rest)) {
    saved.brokenLines.push_back(saved.lineCount);
    saved.lastIsBroken = true;
    return;
  }
  saved.passBegun = true;
  saved.lastIsMove = true;
  if (keepsMoves(saved)) keepMove(saved, folder, rest);
}

}  // namespace

void loadRest(const SavedMoves& saved, const SavedMove& move, std::u16string& rest) {
  if (move.restIsWide) {
    rest.assign(std::u16string_view(saved.wideRests).substr(move.restOffset, move.restLength));
  } else {
    rest = decodeUtf8Lossless(std::string_view(saved.rests).substr(move.restOffset, move.restLength));
  }
}

void readingsOf(std::u16string_view rest, std::vector<MoveReading>& readings) {
  readings.clear();
  for (size_t at = rest.find(u" > "); at != std::u16string_view::npos; at = rest.find(u" > ", at + 1)) {
    const size_t length = middleLengthAt(rest, at);
    if (length == 0 || at == 0 || at + length == rest.size()) continue;
    readings.push_back({rest.substr(0, at), rest.substr(at + length)});
  }
}

bool isReadable(std::u16string_view rest) {
  for (size_t at = rest.find(u" > "); at != std::u16string_view::npos; at = rest.find(u" > ", at + 1)) {
    const size_t length = middleLengthAt(rest, at);
    if (length != 0 && at != 0 && at + length != rest.size()) return true;
  }
  return false;
}

void readSavedLine(SavedMoves& saved, std::u16string_view line) {
  ++saved.lineCount;
  const bool followsMove = saved.lastIsMove;
  const bool followsBroken = saved.lastIsBroken;
  saved.lastIsMove = saved.lastIsBroken = false;
  if ((followsMove || followsBroken) && startsWithAny(line, kNoMoveLines)) {
    if (followsBroken) {
      saved.brokenLines.pop_back();
    } else if (keepsMoves(saved)) {
      dropLastMove(saved);
    }
    return;
  }
  if (isBanner(line)) return endRun(saved);
  if (!saved.passBegun) {
    if (line == kOutputOnlyAcknowledgement) saved.previewing = true;
    if (line == kConfirmAcknowledgement) saved.confirming = true;
    if (line.starts_with(u"Progressing ")) saved.passBegun = true;
  }
  if (saved.confirming && line.starts_with(kGoAheadQuestion)) {
    // What comes after the answer is the real pass, whatever -o said.
    saved.confirming = saved.previewing = false;
    saved.passBegun = true;
    return;
  }
  if (startsWithPathRoot(line)) {
    readPathLine(saved, line);
  } else if (holdsMiddle(line) && !startsWithAny(line, kOtherLines)) {
    saved.brokenLines.push_back(saved.lineCount);
  }
}

void finishSavedLines(SavedMoves& saved) {
  saved.endsWithMove = saved.lastIsMove && keepsMoves(saved);
  endRun(saved);
  saved.outputOnly = saved.previewSeen && !saved.passSeen;
}

}  // namespace tolbrisk
