// Parse errors as text: .NET's name of each kind, and the English message shown to the user.
#pragma once

#include <string>
#include <string_view>

#include "tolbrisk/regex/dotnet_regex.h"

namespace tolbrisk::regex {

// "Invalid pattern 'IMG_(' at offset 5: not enough )'s"
std::u16string describeParseError(std::u16string_view pattern, ParseErrorKind kind, int offset);

}  // namespace tolbrisk::regex
