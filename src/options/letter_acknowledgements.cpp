#include "letter_acknowledgements.h"

#include "tolbrisk/platform/decimal_text.h"

namespace tolbrisk {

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

std::u16string workersAcknowledgement(int workers) {
  return u"Working on up to " + decimalText(static_cast<std::uint64_t>(workers)) +
         (workers == 1 ? u" folder at once" : u" folders at once");
}

}  // namespace tolbrisk
