// A parsed replacement text: literal pieces and references to groups or to parts of the
// input, resolved against one pattern's groups when parsed (the $-language of Regex.Replace).
#pragma once

#include <string>
#include <vector>

#include "tolbrisk/regex/dotnet_regex.h"

namespace tolbrisk::regex {

struct Replacement {
  enum PieceKind { Literal, GroupSlot, LeftPortion, RightPortion, WholeInput };
  struct Piece {
    PieceKind kind;
    int a;  // Literal: offset into literals; GroupSlot: the dense slot
    int b;  // Literal: length
  };
  std::u16string literals;
  std::vector<Piece> pieces;
};

}  // namespace tolbrisk::regex
