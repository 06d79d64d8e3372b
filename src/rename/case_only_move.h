// A rename onto a name that leads to the file itself (IMG.JPG to img.JPG where letter case is
// ignored): a direct move would be refused as "target exists", or, on some systems, reported
// done and not made. Two moves through a temporary name make it. The temporary name holds the
// new one, so that a run stopped between the two moves leaves what the next run needs to finish
// it (the old name is the new one in other letter case).
#pragma once

#include <string>

#include "tolbrisk/platform/filesystem.h"
#include "tolbrisk/rename/file_move.h"

namespace tolbrisk {

// Moves name to a fresh temporary name for newName in the same folder and then to newName. If the second
// step fails (newName belongs to another file after all, or the system refuses it), the file
// is moved back to name.
TwoStepMove moveThroughTemporaryName(const MoveFolder& folder, std::u16string_view name,
                                     std::u16string_view newName);

// The n-th temporary name on the way to name: ".tolbrisk-<n>-<name>.tmp", or, where that would be longer
// than a name may be, ".tolbrisk-<n>~<as much of name as fits>.tmp".
std::u16string temporaryName(std::u16string_view name, std::size_t n);

// What a name that a stopped run left between the two moves tells of the name it was moving to.
struct Leftover {
  bool found = false;      // name is such a temporary name
  bool shortened = false;  // newName is only the start of that name
  std::u16string_view newName;
};

Leftover readLeftover(std::u16string_view name);

}  // namespace tolbrisk
