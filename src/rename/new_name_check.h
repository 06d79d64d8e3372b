// Whether a new name is a plain file name, one that keeps the file in its own folder and that
// the system's programs can open.
#pragma once

#include <string_view>

namespace tolbrisk {

// Why a new name cannot be used, as the end of a sentence ("the new name ..."), or nullptr
// when it is a plain file name. Names the file system creates but the system's programs cannot
// open (on Windows) are refused here; what the file system itself refuses is left to the move.
const char16_t* newNameProblem(std::u16string_view name);

}  // namespace tolbrisk
