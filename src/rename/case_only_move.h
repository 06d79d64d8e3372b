// A rename onto a name that leads to the file itself (IMG.JPG to img.JPG where letter case is
// ignored): a direct move would be refused as "target exists", or, on some systems, reported
// done and not made. Two moves through a temporary name make it. The temporary name keeps the
// old one readable, so that a run stopped between the two moves loses no name for good.
#pragma once

#include <string>

#include "tolbrisk/platform/filesystem.h"
#include "tolbrisk/rename/file_move.h"

namespace tolbrisk {

// Moves name to a fresh temporary name of the same folder and then to newName. If the second
// step fails (newName belongs to another file after all, or the system refuses it), the file
// is moved back to name.
TwoStepMove moveThroughTemporaryName(const MoveFolder& folder, std::u16string_view name,
                                     std::u16string_view newName);

// The n-th temporary name for name: ".tolbrisk-<n>-<name>.tmp", or, where that would be longer
// than a name may be, ".tolbrisk-<n>~<as much of name as fits>.tmp".
std::u16string temporaryName(std::u16string_view name, std::size_t n);

// What a name that a stopped run left between the two moves tells of the file's own name.
struct Leftover {
  bool found = false;      // name is such a temporary name
  bool shortened = false;  // oldName is only the start of the file's own name
  std::u16string_view oldName;
};

Leftover readLeftover(std::u16string_view name);

}  // namespace tolbrisk
