// The letter case of one UTF-16 unit by the C library's Unicode tables, shared by the file
// system's case mapping and the hive file's key names.
#pragma once

#include "tolbrisk/platform/filesystem.h"

namespace tolbrisk {

// c in the given case by simple (one-to-one) mapping; surrogates, and characters whose other
// case lies beyond U+FFFF, stay as they are. Without the C.UTF-8 locale only ASCII letters map.
char16_t changeUnitCase(char16_t c, LetterCase letterCase);

}  // namespace tolbrisk
