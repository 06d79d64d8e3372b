#include "output_order_forms.h"

#include <array>

namespace tolbrisk {
namespace {

// text equal to lowerWord, ASCII letters in either case.
bool equalsIgnoringCase(std::u16string_view text, std::u16string_view lowerWord) {
  if (text.size() != lowerWord.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i] >= u'A' && text[i] <= u'Z' ? char16_t(text[i] + (u'a' - u'A')) : text[i];
    if (c != lowerWord[i]) return false;
  }
  return true;
}

struct OrderWord {
  std::u16string_view word;
  FileOrderKey key;
};

constexpr std::array<OrderWord, 5> kOrderWords{{{u"", FileOrderKey::Name},
                                                {u"name", FileOrderKey::Name},
                                                {u"time", FileOrderKey::Modified},
                                                {u"size", FileOrderKey::Size},
                                                {u"created", FileOrderKey::Created}}};

}  // namespace

bool isExtendedOutputForm(std::u16string_view value) {
  return value.empty();
}

std::optional<FileOrder> readFileOrderForm(std::u16string_view value) {
  FileOrder order;
  constexpr std::u16string_view kDescending = u",desc";
  if (value.size() >= kDescending.size() &&
      equalsIgnoringCase(value.substr(value.size() - kDescending.size()), kDescending)) {
    order.descending = true;
    value.remove_suffix(kDescending.size());
  }
  for (const OrderWord& word : kOrderWords) {
    if (equalsIgnoringCase(value, word.word)) {
      order.key = word.key;
      return order;
    }
  }
  return std::nullopt;
}

std::u16string_view fileOrderAcknowledgement(FileOrder order) {
  switch (order.key) {
    case FileOrderKey::Name:
      return order.descending ? u"Files in natural name order, last first" : u"Files in natural name order";
    case FileOrderKey::Modified:
      return order.descending ? u"Files in order of modification time, newest first"
                              : u"Files in order of modification time, oldest first";
    case FileOrderKey::Size:
      return order.descending ? u"Files in order of size, largest first"
                              : u"Files in order of size, smallest first";
    case FileOrderKey::Created:
      return order.descending ? u"Files in order of creation time, newest first"
                              : u"Files in order of creation time, oldest first";
    case FileOrderKey::Listing:
      break;
  }
  return u"";
}

}  // namespace tolbrisk
