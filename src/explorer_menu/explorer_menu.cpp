#include "explorer_menu.h"

namespace tolbrisk {

MenuOutcome registerMenuEntry(const RunSettings&, std::vector<std::u16string>&) {
  return MenuOutcome::Returned;
}

}  // namespace tolbrisk
