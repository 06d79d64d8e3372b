// The exact forms of -u, -c and -t, read from an option piece whose quotes are trimmed and
// whose first character is its letter (in either case). Any other piece that starts with one of
// these letters is not that option.
#pragma once

#include <optional>
#include <string_view>

namespace tolbrisk {

// -u<file>: the file, which must not be empty.
std::optional<std::u16string_view> undoFileOf(std::u16string_view piece);

// -c alone.
bool isConfirmOption(std::u16string_view piece);

// -t alone.
bool isTallyOption(std::u16string_view piece);

// True for the letters of options that an undo cannot take: it reads nothing but its file.
bool isRefusedBesideUndo(char16_t letter);

}  // namespace tolbrisk
