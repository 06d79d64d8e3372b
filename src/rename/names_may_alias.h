// Whether two names of one folder could lead to the same file on some volume, so that a
// refused move onto a name is worth a test of whether that name is the file itself.
#pragma once

#include <string_view>

namespace tolbrisk {

// False only where no volume could take the names for one file: both are ASCII with no '~'
// (which short 8.3 names hold), and they differ even with ASCII letter case ignored and
// trailing dots and spaces (which FAT and Windows drop) taken off.
bool namesMayAlias(std::u16string_view name, std::u16string_view otherName);

}  // namespace tolbrisk
