// The characters a terminal shows in other than one column, as runs of code points in order.
#pragma once

#include <cstddef>

namespace tolbrisk {

struct WidthRun {
  char32_t first;
  char32_t last;
  unsigned char width;  // 0: drawn over the character before; 2: East Asian wide or full-width
};

extern const WidthRun kWidthRuns[];
extern const std::size_t kWidthRunCount;

}  // namespace tolbrisk
