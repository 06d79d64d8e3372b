// Whether the flag given to watchStopFlag has been raised. Cheap, but not free: the interpreter
// looks once every kStopCheckSteps steps.
#pragma once

#include <cstdint>

namespace tolbrisk::regex {

inline constexpr std::uint64_t kStopCheckSteps = 4096;  // a power of two: a mask tests it

bool stopFlagRaised();

}  // namespace tolbrisk::regex
