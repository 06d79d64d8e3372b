// What a Windows file name must not be. Through the \\?\ prefix the file system takes such
// names literally, but Explorer and ordinary programs then cannot open or delete the file.
#pragma once

#include <string_view>

namespace tolbrisk {

// Why the name would be such a name, as the end of a sentence ("the new name ..."), or
// nullptr: a trailing dot or space, a device name (CON, PRN, AUX, NUL, CONIN$, CONOUT$,
// COM0-9, LPT0-9, the digits 1-3 also as superscripts) alone or before an extension, spaces
// between them or not, or one of < > : " | ? * and the characters 1-31 (a colon names an NTFS
// stream). Windows 10 and earlier open NUL.txt as the device, and Windows 11 is said to open
// it as a file: a name any version takes for a device is refused, so that the file opens on
// all of them.
const char16_t* windowsNameProblem(std::u16string_view name);

}  // namespace tolbrisk
