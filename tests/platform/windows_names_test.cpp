// The names Windows programs cannot open although the file system creates them, from the table
// in tests/cases/windows_names.json that the Windows suite renames to under Wine.
#include "common/windows_names.h"

#include <gtest/gtest.h>

#include <string>

#include "tolbrisk/platform/text_encoding.h"

namespace tolbrisk {
namespace {

struct NameCase {
  const char* name;    // UTF-8
  const char* reason;  // empty: the name is fine
};

constexpr NameCase kCases[] =
#include "windows_names_table.inc"
    ;

TEST(WindowsNameProblem, RefusesTrailingDotsAndSpacesDeviceNamesAndReservedCharacters) {
  static_assert(std::size(kCases) > 30, "the table was read");
  for (const NameCase& c : kCases) {
    const char16_t* problem = windowsNameProblem(decodeUtf8Lossless(c.name));
    EXPECT_EQ(problem == nullptr ? std::string() : encodeUtf8Lossless(problem), c.reason) << c.name;
  }
}

}  // namespace
}  // namespace tolbrisk
