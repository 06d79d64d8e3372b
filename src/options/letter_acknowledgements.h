// The lines the opt-in letters write when they are taken, where -s, -o and -p write theirs.
#pragma once

#include <string>
#include <string_view>

#include "tolbrisk/settings/run_settings.h"

namespace tolbrisk {

std::u16string_view fileOrderAcknowledgement(FileOrder order);

// -j: "Working on up to 8 folders at once".
std::u16string workersAcknowledgement(int workers);

inline constexpr std::u16string_view kExtendedOutputAcknowledgement = u"Extended output patterns";

}  // namespace tolbrisk
