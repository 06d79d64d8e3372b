// The hive file on disk: ${XDG_DATA_HOME:-$HOME/.local/share}/tolbrisk/HKEY_CLASSES_ROOT.reg,
// UTF-8. Every use is one read-change-write under a lock, so runs at the same time keep each
// other's keys, and every save replaces the file whole, so a reader never sees half of one.
#pragma once

#include <functional>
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

// Under the lock: reads the hive (the default hive where the file does not exist yet), hands
// it to change, and saves it when change returns true. Creates the folder where it is missing.
HiveUpdate updateHive(const std::function<bool(Hive&)>& change);

}  // namespace tolbrisk
