// The named blocks of \p{IsName}: the dialect's own fixed list of BMP blocks, with its
// spellings (case-sensitive) and ranges, which stay as they were when the list was made
// rather than following later versions of Unicode.
#pragma once

#include <string_view>

namespace tolbrisk::regex {

struct NamedBlock {
  std::u16string_view name;
  char16_t first;
  char16_t last;  // inclusive
};

// The block spelt exactly `name` (e.g. u"IsGreek"), or null.
const NamedBlock* findNamedBlock(std::u16string_view name);

}  // namespace tolbrisk::regex
