#include "tolbrisk/undo/undo.h"

#include <unordered_map>

#include "saved_moves.h"
#include "tolbrisk/platform/console.h"
#include "tolbrisk/platform/decimal_text.h"
#include "tolbrisk/platform/filesystem.h"
#include "tolbrisk/platform/stop_request.h"
#include "tolbrisk/platform/text_lines.h"
#include "tolbrisk/rename/file_move.h"
#include "tolbrisk/settings/saved_lines.h"

namespace tolbrisk {
namespace {

std::u16string lineLabel(std::uint64_t lineNumber) {
  return u"Line " + decimalText(lineNumber);
}

// "-i, -s or -r" for the letters "isr".
std::u16string optionList(std::u16string_view letters) {
  std::u16string list;
  for (size_t i = 0; i < letters.size(); ++i) {
    if (i > 0) list += i + 1 == letters.size() ? u" or " : u", ";
    list += u'-';
    list += letters[i];
  }
  return list;
}

// False, with the line that says why, when the file cannot be read to its end.
bool readSavedOutput(const std::u16string& path, SavedMoves& saved) {
  TextLines lines;
  std::u16string reason = openTextLines(lines, path);
  std::u16string line;
  for (LineRead read = LineRead::Line; reason.empty();) {
    read = readTextLine(lines, line);
    if (read == LineRead::Failed) reason = lines.reason;
    if (read == LineRead::End || read == LineRead::Failed) break;
    readSavedLine(saved, line);
  }
  closeTextLines(lines);
  if (!reason.empty()) {
    // "-u rename.log" gives the name a space in front, which is easy to miss in the quotes.
    const std::u16string_view hint =
        path.starts_with(u' ') ? u" (the name starts with a space: write the file right after -u)" : u"";
    writeLine(u"Could not read the saved output '" + shownName(path) + u"': " + reason +
              std::u16string(hint) + u"; nothing was moved");
    return false;
  }
  finishSavedLines(saved);
  return true;
}

// The folders as an undo finds them: on disk, or, in a preview, with the moves it would have
// made so far laid over the disk.
struct UndoFolders {
  bool preview = false;
  std::unordered_map<std::u16string, bool> previewed;  // full path: whether an entry is there
  std::uint32_t openIndex = UINT32_MAX;
  MoveFolder open{};
  std::u16string shownFolder;  // the open folder's path as the lines show it
  std::u16string rest;         // kept from line to line, with the readings of it
  std::vector<MoveReading> readings;
};

const MoveFolder& folderOf(UndoFolders& folders, const SavedMoves& saved, std::uint32_t index) {
  if (folders.openIndex != index) {
    closeMoveFolder(folders.open);
    folders.open = openMoveFolder(saved.folders[index]);
    folders.openIndex = index;
    folders.shownFolder = shownName(saved.folders[index]);
  }
  return folders.open;
}

bool isThere(UndoFolders& folders, const MoveFolder& folder, std::u16string_view name) {
  if (!folders.previewed.empty()) {
    const auto found = folders.previewed.find(joinPath(folder.path, name));
    if (found != folders.previewed.end()) return found->second;
  }
  return entryExistsIn(folder, name);
}

// A reading that can be undone now: the name given is there and the old one free, or the old
// one leads to the same file (a change of letter case alone where case is ignored).
bool canUndo(UndoFolders& folders, const MoveFolder& folder, const MoveReading& reading) {
  if (!isThere(folders, folder, reading.to)) return false;
  if (!isThere(folders, folder, reading.from)) return true;
  // A name the preview has given out is no file on disk to compare.
  if (folders.previewed.contains(joinPath(folder.path, reading.from))) return false;
  return isSameEntry(folder.path, reading.from, reading.to);
}

void leaveAlone(const SavedMove& move, std::u16string_view why, RenameTally& tally) {
  writeLine(lineLabel(move.lineNumber) + u" left alone: " + std::u16string(why));
  ++tally.notRenamed;
}

void count(MoveEnd end, RenameTally& tally) {
  switch (end) {
    case MoveEnd::Moved:
      ++tally.renamed;
      break;
    case MoveEnd::TargetExists:
      ++tally.skipped;
      break;
    case MoveEnd::Failed:
      ++tally.failed;
      break;
  }
}

void writeUndoLine(const UndoFolders& folders, const MoveReading& reading) {
  writeLine({{folders.shownFolder},
             {.text = reading.to, .isName = true},
             {kUndoMarker},
             {.text = reading.from, .isName = true}});
}

// A line that reads one way only, as nearly every line does: the move itself is the test of the
// disk, as it never replaces and fails where the name given is gone, so that an undo costs no
// more calls to the system than the run did.
void undoOnlyReading(UndoFolders& folders, const SavedMove& move, const MoveReading& reading,
                     RenameTally& tally) {
  const MoveFolder& folder = folders.open;
  const TwoStepMove made =
      makeMove(folder, reading.to, reading.from, isCaseOnlyMove(folder, reading.to, reading.from));
  const MoveResult& result = made.result;
  if (result.status == MoveStatus::Failed && result.sourceMissing && made.strandedName.empty())
    return leaveAlone(move, folders.shownFolder + shownName(reading.to) + u" is not there", tally);
  if (result.status == MoveStatus::TargetExists)
    return leaveAlone(move, folders.shownFolder + shownName(reading.from) + u" is there already", tally);
  writeUndoLine(folders, reading);
  count(reportMove(folder, folders.shownFolder, reading.to, reading.from, made), tally);
}

void undoMove(UndoFolders& folders, const SavedMoves& saved, const SavedMove& move, RenameTally& tally) {
  const MoveFolder& folder = folderOf(folders, saved, move.folder);
  std::vector<MoveReading>& readings = folders.readings;
  loadRest(saved, move, folders.rest);
  readingsOf(folders.rest, readings);
  if (readings.size() == 1 && !folders.preview)
    return undoOnlyReading(folders, move, readings.front(), tally);

  const MoveReading* chosen = nullptr;
  size_t fitting = 0;
  for (const MoveReading& reading : readings) {
    if (!canUndo(folders, folder, reading)) continue;
    ++fitting;
    chosen = &reading;
  }
  const std::u16string& shownFolder = folders.shownFolder;
  if (fitting > 1) return leaveAlone(move, u"it can be read more than one way on disk now", tally);
  if (fitting == 0) {
    if (readings.size() > 1) return leaveAlone(move, u"no way to read it names a file to move back", tally);
    const MoveReading& only = readings.front();
    if (!isThere(folders, folder, only.to))
      return leaveAlone(move, shownFolder + shownName(only.to) + u" is not there", tally);
    return leaveAlone(move, shownFolder + shownName(only.from) + u" is there already", tally);
  }
  writeUndoLine(folders, *chosen);
  if (folders.preview) {
    folders.previewed[joinPath(folder.path, chosen->to)] = false;
    folders.previewed[joinPath(folder.path, chosen->from)] = true;
    ++tally.renamed;
    return;
  }
  count(moveAndReport(folder, shownFolder, chosen->to, chosen->from,
                      isCaseOnlyMove(folder, chosen->to, chosen->from)),
        tally);
}

UndoOutcome undoMoves(const RunSettings& settings, const SavedMoves& saved, RenameTally& tally) {
  for (const std::uint64_t lineNumber : saved.brokenLines) {
    writeLine(lineLabel(lineNumber) +
              u" left alone: it is not a whole renaming line (a name with a line break?)");
    ++tally.notRenamed;
  }
  if (saved.moves.empty()) {
    writeLine(u"Nothing to undo in " + shownName(settings.undoFile));
    return UndoOutcome::Completed;
  }
  if (saved.endsWithMove) {
    writeLine(
        u"The saved output ends with a renaming line: the run may have moved more files than its lines "
        u"show");
  }
  UndoFolders folders;
  folders.preview = settings.outputOnly;
  catchStopRequests();
  // Last move first: a chain a > b, b > c goes back c > b, then b > a, and a folder renamed after
  // its files is back before the paths below it are needed.
  for (auto move = saved.moves.rbegin(); move != saved.moves.rend() && !stopRequested(); ++move) {
    flushConsoleWhenDue();
    undoMove(folders, saved, *move, tally);
  }
  closeMoveFolder(folders.open);
  releaseStopRequests();
  if (!stopRequested()) return UndoOutcome::Completed;
  writeLine(u"Stopped by " + stopRequestName() + u" before the rest of the lines");
  return UndoOutcome::Stopped;
}

}  // namespace

UndoOutcome undoFromSavedOutput(const RunSettings& settings, RenameTally& tally) {
  if (!settings.lettersBesideUndo.empty()) {
    writeLine(u"Not undone: -u reads only its saved output and takes no " +
              optionList(settings.lettersBesideUndo) + u"; nothing was moved");
    return UndoOutcome::Refused;
  }
  SavedMoves saved;
  if (!readSavedOutput(settings.undoFile, saved)) return UndoOutcome::Refused;
  if (saved.outputOnly) {
    writeLine(u"Not undone: " + shownName(settings.undoFile) +
              u" is the output of a preview (-o), which moved nothing; nothing was moved");
    return UndoOutcome::Refused;
  }
  return undoMoves(settings, saved, tally);
}

}  // namespace tolbrisk
