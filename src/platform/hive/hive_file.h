// The hive file on disk: ${XDG_DATA_HOME:-$HOME/.local/share}/tolbrisk/HKEY_CLASSES_ROOT.reg,
// UTF-8. An opening reads it once and holds a lock until it is closed, so runs at the same time
// keep each other's keys; a save replaces the file whole in one atomic step, so a reader never
// sees half of one and a run stopped at any moment leaves the old file or the new one.
#pragma once

#include <string>

#include "hive/hive.h"

namespace tolbrisk {

// Unreadable: the file could not be read or parsed, and is left as it is.
// Refused: the hive's folder, lock or file could not be used for writing.
enum class HiveFailure { None, Refused, Unreadable };

struct HiveUpdate {
  HiveFailure failure = HiveFailure::None;
  std::u16string reason;  // names the file or folder and the system's reason
};

struct OpenHive {
  Hive hive;
  int lock = -1;         // the lock file's descriptor: the lock lasts while it is open
  std::string path;      // the file a save replaces: the hive file, or where its link leads
  unsigned mode = 0600;  // that file's permissions, which a save keeps
};

// Takes the lock and reads the hive (the default hive where the file does not exist yet),
// making the folder where it is missing; a file that is not a regular one, or larger than a
// hive of menu entries ever grows, is Unreadable. Holds nothing when it fails.
HiveUpdate openHive(OpenHive& open);

// Saves the hive in a temporary file of our own beside path, flushed to disk and renamed over
// path; one that a stopped run left is replaced. path stays as it was when the save fails.
HiveUpdate saveHive(const OpenHive& open);

// Lets go of the lock.
void closeHive(OpenHive& open);

}  // namespace tolbrisk
