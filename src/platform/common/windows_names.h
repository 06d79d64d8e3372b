// What a Windows file name must not be. Through the \\?\ prefix the file system takes such
// names literally, but Explorer and ordinary programs then cannot open or delete the file.
#pragma once

#include <string_view>

namespace tolbrisk {

// Why the name would be such a name, as the end of a sentence ("the new name ..."), or
// nullptr: a trailing dot or space, a device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, the
// digits 1-3 also as superscripts) with or without an extension, or one of < > : " | ? * and
// the characters 1-31 (a colon names an NTFS stream).
const char16_t* windowsNameProblem(std::u16string_view name);

}  // namespace tolbrisk
