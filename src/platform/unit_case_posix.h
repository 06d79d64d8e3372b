// The upper case of one UTF-16 unit by the C library's Unicode tables, as the hive file
// compares its key names.
#pragma once

namespace tolbrisk {

// c upper-cased by simple (one-to-one) mapping; surrogates, and characters whose upper case
// lies beyond U+FFFF, stay as they are. Without the C.UTF-8 locale only ASCII letters map.
char16_t upcaseUnitByUnicode(char16_t c);

}  // namespace tolbrisk
