// The registry outside Windows: HKEY_CLASSES_ROOT kept in the hive file, which finds keys by
// their full names.
#include "tolbrisk/platform/registry.h"

#include "hive/hive.h"
#include "hive/hive_file.h"

namespace tolbrisk {

KeyOpening openClassesRootKey(std::u16string_view path) {
  const std::u16string fullName = u"HKEY_CLASSES_ROOT\\" + std::u16string(path);
  bool there = false;
  const HiveUpdate update = updateHive([&](Hive& hive) {
    there = findKey(hive, fullName).has_value();
    return false;
  });
  if (update.failure == HiveFailure::Unreadable) return {OpenStatus::Unreadable, {}, update.reason};
  if (update.failure == HiveFailure::Refused) return {OpenStatus::Refused, {}, update.reason};
  if (!there) return {OpenStatus::NotThere, {}, {}};
  return {OpenStatus::Opened, {fullName, nullptr}, {}};
}

KeyCreation createSubkey(const RegKey& parent, std::u16string_view name) {
  if (!isStorableKeyPath(name))
    return {std::nullopt, u"a key name can be neither empty nor hold a line break"};
  const std::u16string fullName = parent.fullName + u"\\" + std::u16string(name);
  bool parentThere = false;
  const HiveUpdate update = updateHive([&](Hive& hive) {
    if (!findKey(hive, parent.fullName)) return false;
    parentThere = true;
    const std::size_t before = hive.keys.size();
    ensureKey(hive, fullName);
    return hive.keys.size() != before;  // an existing key is opened without a save
  });
  if (update.failure != HiveFailure::None) return {std::nullopt, update.reason};
  if (!parentThere) return {std::nullopt, parent.fullName + u" is no longer there"};
  return {RegKey{fullName, nullptr}, {}};
}

ValueSetting setDefaultValue(const RegKey& key, std::u16string_view value) {
  bool keyThere = false;
  const HiveUpdate update = updateHive([&](Hive& hive) {
    const std::optional<std::size_t> index = findKey(hive, key.fullName);
    if (!index) return false;
    keyThere = true;
    hive.keys[*index].defaultValue = std::u16string(value);
    return true;
  });
  if (update.failure != HiveFailure::None) return {false, update.reason};
  if (!keyThere) return {false, key.fullName + u" is no longer there"};
  return {true, {}};
}

// The hive file is opened, changed and saved within each call: no key holds anything.
void closeRegKey(RegKey&) {}

}  // namespace tolbrisk
