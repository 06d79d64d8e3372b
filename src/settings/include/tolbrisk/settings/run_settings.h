// The settings of one run: what the command line asked for, read by the mode that runs.
#pragma once

#include <string>

#include "tolbrisk/settings/pattern_table.h"

namespace tolbrisk {

// What the pass renames: files, as it always has, files and folders (-d), or folders only (-do).
enum class RenamedEntries { Files, FilesAndFolders, Folders };

struct RunSettings {
  std::u16string inputFolder;
  std::u16string menuEntryName;
  bool makeMenuEntry = false;
  bool includeSubdirectories = false;
  bool outputOnly = false;
  bool pauseWhenDone = true;
  RenamedEntries renamedEntries = RenamedEntries::Files;
  PatternTable patterns;
};

}  // namespace tolbrisk
