// The settings of one run: what the command line asked for, read by the mode that runs.
#pragma once

#include <string>

#include "tolbrisk/settings/pattern_table.h"

namespace tolbrisk {

struct RunSettings {
  std::u16string inputFolder;
  std::u16string menuEntryName;
  bool makeMenuEntry = false;
  bool includeSubdirectories = false;
  bool outputOnly = false;
  bool pauseWhenDone = true;
  PatternTable patterns;
};

}  // namespace tolbrisk
