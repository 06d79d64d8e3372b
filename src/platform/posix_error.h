// The system's own words for an errno value.
#pragma once

#include <string>

namespace tolbrisk {

// The message the C library gives for err ("No such file or directory"), as UTF-16.
std::u16string systemReason(int err);

}  // namespace tolbrisk
