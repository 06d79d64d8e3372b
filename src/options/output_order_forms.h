// The exact forms of -x and -n, and the line each writes when it is taken. value is the piece
// after its letter; any other value makes the piece no such option.
#pragma once

#include <optional>
#include <string_view>

#include "tolbrisk/settings/run_settings.h"

namespace tolbrisk {

bool isExtendedOutputForm(std::u16string_view value);

// -n, -nname, -ntime, -nsize, -ncreated, each with an optional ",desc", letter case free.
std::optional<FileOrder> readFileOrderForm(std::u16string_view value);

std::u16string_view fileOrderAcknowledgement(FileOrder order);

inline constexpr std::u16string_view kExtendedOutputAcknowledgement = u"Extended output patterns";

}  // namespace tolbrisk
