// Whether a new name is a plain file name, one that keeps the file in its own folder, that the
// system's programs can open, and short enough for the disk.
#pragma once

#include <string>
#include <string_view>

namespace tolbrisk {

// Why a new name cannot be used, as the end of a sentence ("the new name ..."), or nullptr
// when it is a plain file name. Names the file system creates but the system's programs cannot
// open (on Windows) are refused here; what the file system itself refuses is left to the move.
const char16_t* newNameProblem(std::u16string_view name);

// True when newName fits in one name on disk. cut: the replace stopped at the longest name
// there is, so it cannot fit; newName is then made ready for the lines: as far as it was built,
// never half of a character, followed by "...".
bool fitNewName(std::u16string& newName, bool cut);

}  // namespace tolbrisk
