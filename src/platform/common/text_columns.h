// How many columns a text takes on a terminal, by the widths most terminals give characters.
#pragma once

#include <cstddef>
#include <string_view>

namespace tolbrisk {

// 0 for combining marks and format characters, 2 for East Asian wide and full-width
// characters, 1 for the rest (a lone surrogate too, which a terminal shows as one sign).
int characterColumns(char32_t c);

// The columns of text written as it is, each surrogate pair one character.
std::size_t textColumns(std::u16string_view text);

}  // namespace tolbrisk
