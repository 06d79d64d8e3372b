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
  // Where the pieces are at most a literal, one group and a literal, in that order (the
  // Photo$1.jpg of most renames), a match is put from these without a walk over the pieces:
  // the literals as offsets and lengths in literals, and the group's slot (-1 for none).
  struct Simple {
    bool usable = false;
    int leadAt = 0;
    int leadLength = 0;
    int slot = -1;
    int tailAt = 0;
    int tailLength = 0;
  } simple;
};

}  // namespace tolbrisk::regex
