// Whether a folder ignores letter case in names, found from a file of our own rather than from
// the names the folder holds, whose other spellings the volume may map in ways of its own.
#pragma once

#include "tolbrisk/platform/filesystem.h"

namespace tolbrisk {

// Asks the volume where it can tell; else makes an empty hidden file in the folder, looks it up
// in upper case and removes it. A folder where no such file can be made (a read-only one) is
// taken to respect case.
bool probeIgnoresLetterCase(const MoveFolder& folder);

}  // namespace tolbrisk
