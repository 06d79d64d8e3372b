// The settings of one run: what the command line asked for, read by the mode that runs.
#pragma once

#include <string>

#include "tolbrisk/settings/pattern_table.h"

namespace tolbrisk {

// The order in which each folder's files are taken: as the system lists them, or sorted.
enum class FileOrderKey { Listing, Name, Modified, Size, Created };

struct FileOrder {
  FileOrderKey key = FileOrderKey::Listing;
  bool descending = false;
};

// What the pass renames: files, as it always has, files and folders (-d), or folders only (-do).
enum class RenamedEntries { Files, FilesAndFolders, Folders };

struct RunSettings {
  std::u16string inputFolder;
  std::u16string menuEntryName;
  bool makeMenuEntry = false;
  bool includeSubdirectories = false;
  bool outputOnly = false;
  bool pauseWhenDone = true;
  bool extendedOutput = false;  // -x: the output patterns' own forms of case, counters and facts
  FileOrder fileOrder;          // -n
  RenamedEntries renamedEntries = RenamedEntries::Files;
  PatternTable patterns;
  // -u: the saved output of a run to undo; undoing is set once one was given.
  bool undoing = false;
  std::u16string undoFile;
  bool confirmFirst = false;  // -c: preview, ask, then run for real
  bool tallyAtEnd = false;    // -t: a closing tally, and an exit code that tells it
  int folderWorkers = 1;      // -j: how many folders are taken at once
  // The letters of the options met that name what an undo cannot take (-i, -s, -r, -e and
  // the like), each once, in the order met: an undo is refused when there are any.
  std::u16string lettersBesideUndo;
};

}  // namespace tolbrisk
