#include "tolbrisk/platform/registry.h"

#include <windows.h>

#include <string>

#include "win32_error.h"

namespace tolbrisk {
namespace {

const std::u16string kClassesRoot = u"HKEY_CLASSES_ROOT";

const wchar_t* wide(const std::u16string& text) {
  return reinterpret_cast<const wchar_t*>(text.c_str());
}

HKEY hkey(const RegKey& key) {
  return static_cast<HKEY>(key.handle);
}

// What a failed open or create of a key means to the caller.
KeyOpening failedOpening(LSTATUS status) {
  if (status == ERROR_FILE_NOT_FOUND) return {OpenStatus::NotThere, {}, {}};
  const std::u16string reason = win32ErrorText(static_cast<unsigned long>(status));
  // A standard user may read the machine's classes but not write them.
  if (status == ERROR_ACCESS_DENIED) return {OpenStatus::Denied, {}, reason};
  // The registry's own files are damaged or could not be read: the same stance the hive file
  // takes elsewhere.
  if (status == ERROR_BADDB || status == ERROR_REGISTRY_CORRUPT || status == ERROR_REGISTRY_IO_FAILED) {
    return {OpenStatus::Unreadable, {}, reason};
  }
  return {OpenStatus::Refused, {}, reason};
}

}  // namespace

KeyOpening openClassesRootKey(std::u16string_view path) {
  const std::u16string subkey(path);
  HKEY opened = nullptr;
  const LSTATUS status = RegOpenKeyExW(HKEY_CLASSES_ROOT, wide(subkey), 0, KEY_WRITE, &opened);
  if (status != ERROR_SUCCESS) return failedOpening(status);
  return {OpenStatus::Opened, {kClassesRoot + u"\\" + subkey, opened}, {}};
}

KeyOpening openUserClassesKey(std::u16string_view path) {
  const std::u16string subkey = u"Software\\Classes\\" + std::u16string(path);
  HKEY opened = nullptr;
  const LSTATUS status = RegCreateKeyExW(HKEY_CURRENT_USER, wide(subkey), 0, nullptr,
                                         REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &opened, nullptr);
  if (status != ERROR_SUCCESS) return failedOpening(status);
  return {OpenStatus::Opened, {u"HKEY_CURRENT_USER\\" + subkey, opened}, {}};
}

KeyCreation createSubkey(const RegKey& parent, std::u16string_view name) {
  const std::u16string subkey(name);
  HKEY created = nullptr;
  const LSTATUS status = RegCreateKeyExW(hkey(parent), wide(subkey), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                         KEY_WRITE, nullptr, &created, nullptr);
  if (status != ERROR_SUCCESS) return {std::nullopt, win32ErrorText(static_cast<unsigned long>(status))};
  return {RegKey{parent.fullName + u"\\" + subkey, created}, {}};
}

ValueSetting setDefaultValue(const RegKey& key, std::u16string_view value) {
  const std::u16string text(value);
  // REG_SZ holds UTF-16 with its terminator, and its size is given in bytes.
  const DWORD size = static_cast<DWORD>((text.size() + 1) * sizeof(char16_t));
  const LSTATUS status =
      RegSetValueExW(hkey(key), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), size);
  if (status != ERROR_SUCCESS) return {false, win32ErrorText(static_cast<unsigned long>(status))};
  return {true, {}};
}

KeyClosing closeRegKey(RegKey& key) {
  if (key.handle != nullptr) RegCloseKey(hkey(key));
  key.handle = nullptr;
  return {};
}

}  // namespace tolbrisk
