// Eight UTF-16 units side by side in the compiler's vectors (a few instructions on any target,
// SSE2 on x86-64), for the tests that every file name passes.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tolbrisk {

using EightUnits = std::uint16_t __attribute__((vector_size(16)));
using EightBytes = std::uint8_t __attribute__((vector_size(8)));

// True when test, which answers eight units with a lane of set bits for each unit it looks
// for, finds one in text. A text of eight units or more is looked at eight units a step, the
// last step overlapping the one before; a shorter one unit by unit, each in every lane.
template <typename Test>
bool anyUnit(std::u16string_view text, Test test) {
  EightUnits found{};
  const auto look = [&](EightUnits units) { found |= std::bit_cast<EightUnits>(test(units)); };
  if (text.size() < 8) {
    for (const char16_t u : text) look(EightUnits{u, u, u, u, u, u, u, u});
  } else {
    const auto lookAt = [&](std::size_t at) {
      EightUnits units;
      std::memcpy(&units, text.data() + at, sizeof units);
      look(units);
    };
    for (std::size_t at = 0; at + 8 < text.size(); at += 8) lookAt(at);
    lookAt(text.size() - 8);
  }
  std::uint64_t words[2];
  std::memcpy(words, &found, sizeof words);
  return (words[0] | words[1]) != 0;
}

}  // namespace tolbrisk
