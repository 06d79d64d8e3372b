// Whether a new name is a plain file name, one that keeps the file in its own folder.
#pragma once

#include <string_view>

namespace tolbrisk {

// Why a new name cannot be used, as the end of a sentence ("the new name ..."), or nullptr
// when it is a plain file name. What the system itself refuses in a name is left to the move.
const char16_t* newNameProblem(std::u16string_view name);

}  // namespace tolbrisk
