// What both consoles share of a thread's captured lines (console.h's captureLines).
#pragma once

#include <initializer_list>

#include "tolbrisk/platform/console.h"

namespace tolbrisk {

// Appends one line of pieces to lines, names shown as the console shows them.
void captureLine(CapturedLines& lines, std::initializer_list<LinePiece> pieces);

}  // namespace tolbrisk
