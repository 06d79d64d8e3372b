// Whole numbers as the text of a message.
#pragma once

#include <string>

namespace tolbrisk {

inline std::u16string decimalText(size_t value) {
  const std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace tolbrisk
