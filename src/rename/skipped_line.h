// The line of every file whose new name is taken, in the preview and in a real move alike.
#pragma once

#include <string_view>

namespace tolbrisk {

// A view made once: measuring a text of units runs over it unit by unit.
inline constexpr std::u16string_view kSkippedLine = u"Skipped file: target already exists";

}  // namespace tolbrisk
