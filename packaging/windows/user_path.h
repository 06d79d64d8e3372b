// The user's PATH as Windows keeps it: folders parted by semicolons, empty elements allowed.
// The installer adds its folder once and its uninstaller takes away exactly what was added,
// leaving every other character of the value as it was.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tolbrisk::setup {

// True when an element of path names folder, letter case and a trailing backslash aside.
bool pathHolds(std::u16string_view path, std::u16string_view folder);

// The text that, appended to path, makes folder its last element: a semicolon and the folder,
// or the folder alone where path is empty or ends with a semicolon.
std::u16string additionFor(std::u16string_view path, std::u16string_view folder);

// path without added (a text additionFor gave): the last element that is exactly the folder
// goes, with the semicolon that came with it. Nothing when no element is that folder any more.
std::optional<std::u16string> withoutAddition(std::u16string_view path, std::u16string_view added);

}  // namespace tolbrisk::setup
