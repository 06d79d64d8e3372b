// Names made safe to show on a terminal: control characters spelled out.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "tolbrisk/platform/console.h"

namespace tolbrisk {

// Appends name with every C0 control (U+0000-U+001F), DEL and C1 control (U+0080-U+009F) as
// \xHH. A lone U+DC80-U+DC9F, which stands for a byte 0x80-0x9F of a Linux name that is not
// UTF-8, would go out as that raw byte, a C1 control to many terminals: it is \xHH too.
void appendVisibly(std::u16string& line, std::u16string_view name);

// Appends the pieces of a line, each name as appendShownName appends it.
void appendPieces(std::u16string& line, std::initializer_list<LinePiece> pieces);

}  // namespace tolbrisk
