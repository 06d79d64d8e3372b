#include "fake_registry.h"

namespace tolbrisk {

namespace testing {

FakeRegistry& fakeRegistry() {
  static FakeRegistry registry;
  return registry;
}

}  // namespace testing

using testing::fakeRegistry;

KeyOpening openClassesRootKey(std::u16string_view path) {
  const testing::FakeRegistry& registry = fakeRegistry();
  if (path != u"Directory\\shell" || registry.shellOpening == OpenStatus::NotThere)
    return {OpenStatus::NotThere, {}, {}};
  if (registry.shellOpening != OpenStatus::Opened) return {registry.shellOpening, {}, registry.openReason};
  return {OpenStatus::Opened, {u"HKEY_CLASSES_ROOT\\Directory\\shell", nullptr}, {}};
}

KeyOpening openUserClassesKey(std::u16string_view path) {
  const OpenStatus status = fakeRegistry().userShellOpening;
  if (path != u"Directory\\shell" || status == OpenStatus::NotThere) return {OpenStatus::NotThere, {}, {}};
  if (status != OpenStatus::Opened) return {status, {}, u"Access is denied."};
  return {OpenStatus::Opened, {u"HKEY_CURRENT_USER\\Software\\Classes\\Directory\\shell", nullptr}, {}};
}

KeyCreation createSubkey(const RegKey& parent, std::u16string_view name) {
  const std::u16string fullName = parent.fullName + u"\\" + std::u16string(name);
  if (fakeRegistry().refuseToCreate.contains(fullName)) return {std::nullopt, u"Access is denied."};
  fakeRegistry().keys.try_emplace(fullName);
  return {RegKey{fullName, nullptr}, {}};
}

ValueSetting setDefaultValue(const RegKey& key, std::u16string_view value) {
  if (fakeRegistry().refuseToSet.contains(key.fullName)) return {false, u"Access is denied."};
  fakeRegistry().keys[key.fullName] = std::u16string(value);
  return {true, {}};
}

KeyClosing closeRegKey(RegKey& key) {
  if (fakeRegistry().refuseToClose.contains(key.fullName)) return {false, u"No space left on device"};
  return {};
}

}  // namespace tolbrisk
