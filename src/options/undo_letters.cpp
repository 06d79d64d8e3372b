#include "undo_letters.h"

namespace tolbrisk {
namespace {

bool isLetter(char16_t c, char16_t lower) {
  return c == lower || c == lower - (u'a' - u'A');
}

bool isLetterAlone(std::u16string_view piece, char16_t lower) {
  return piece.size() == 1 && isLetter(piece[0], lower);
}

}  // namespace

std::optional<std::u16string_view> undoFileOf(std::u16string_view piece) {
  if (piece.size() < 2 || !isLetter(piece[0], u'u')) return std::nullopt;
  return piece.substr(1);
}

bool isConfirmOption(std::u16string_view piece) {
  return isLetterAlone(piece, u'c');
}

bool isTallyOption(std::u16string_view piece) {
  return isLetterAlone(piece, u't');
}

bool isRefusedBesideUndo(char16_t letter) {
  return std::u16string_view(u"isrdxne").find(letter) != std::u16string_view::npos;
}

}  // namespace tolbrisk
