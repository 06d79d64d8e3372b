// The user's own classes in the real registry (under Wine, which shows them apart from
// HKEY_CLASSES_ROOT, so they are read back where they were written).
#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tolbrisk/platform/registry.h"

namespace tolbrisk {
namespace {

// The default value of HKEY_CURRENT_USER\<path>, or nothing where the key is not there.
std::optional<std::wstring> userDefaultValue(const std::wstring& path) {
  wchar_t value[256];
  DWORD size = sizeof(value);
  if (RegGetValueW(HKEY_CURRENT_USER, path.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value, &size) !=
      ERROR_SUCCESS)
    return std::nullopt;
  return std::wstring(value);
}

TEST(UserClasses, KeysAreCreatedBelowTheUsersClassesAndNamedAsWritten) {
  const std::u16string path = u"Directory\\shell\\tolbrisk platform test";
  const std::wstring userPath = L"Software\\Classes\\" + std::wstring(path.begin(), path.end());
  RegDeleteTreeW(HKEY_CURRENT_USER, userPath.c_str());

  KeyOpening opened = openUserClassesKey(path);
  ASSERT_EQ(opened.status, OpenStatus::Opened);
  EXPECT_EQ(opened.key.fullName, u"HKEY_CURRENT_USER\\Software\\Classes\\" + path);
  KeyCreation command = createSubkey(opened.key, u"command");
  ASSERT_TRUE(command.key.has_value());
  EXPECT_TRUE(setDefaultValue(*command.key, u"\"C:\\t\\tolbrisk.exe\" -i\"%1\"").stored);
  closeRegKey(*command.key);
  closeRegKey(opened.key);

  EXPECT_EQ(userDefaultValue(userPath + L"\\command"), L"\"C:\\t\\tolbrisk.exe\" -i\"%1\"");
  EXPECT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, userPath.c_str()), ERROR_SUCCESS);
}

}  // namespace
}  // namespace tolbrisk
