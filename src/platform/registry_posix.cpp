// The registry outside Windows: HKEY_CLASSES_ROOT kept in the hive file. Opening a key reads
// the file once and holds its lock; the keys created below it share that opening, find keys by
// their full names in memory, and the last of them closed saves every change in one step.
#include <memory>

#include "hive/hive.h"
#include "hive/hive_file.h"
#include "tolbrisk/platform/registry.h"

namespace tolbrisk {
namespace {

// One opening of the hive file, which each of its keys holds by its handle.
struct HiveOpening {
  OpenHive file;
  std::size_t openKeys = 0;
  bool changed = false;
};

HiveOpening& openingOf(const RegKey& key) {
  return *static_cast<HiveOpening*>(key.handle);
}

}  // namespace

KeyOpening openClassesRootKey(std::u16string_view path) {
  auto opening = std::make_unique<HiveOpening>();
  const HiveUpdate opened = openHive(opening->file);
  if (opened.failure == HiveFailure::Unreadable) return {OpenStatus::Unreadable, {}, opened.reason};
  if (opened.failure == HiveFailure::Refused) return {OpenStatus::Refused, {}, opened.reason};
  const std::u16string fullName = u"HKEY_CLASSES_ROOT\\" + std::u16string(path);
  if (!findKey(opening->file.hive, fullName)) {
    closeHive(opening->file);
    return {OpenStatus::NotThere, {}, {}};
  }
  opening->openKeys = 1;
  return {OpenStatus::Opened, {fullName, opening.release()}, {}};
}

// The hive file is this user's own already: there are no other classes of the user's.
KeyOpening openUserClassesKey(std::u16string_view path) {
  return openClassesRootKey(path);
}

KeyCreation createSubkey(const RegKey& parent, std::u16string_view name) {
  if (!isStorableKeyPath(name))
    return {std::nullopt, u"a key name can be neither empty nor hold a line break"};
  HiveOpening& opening = openingOf(parent);
  const std::u16string fullName = parent.fullName + u"\\" + std::u16string(name);
  const std::size_t before = opening.file.hive.keys.size();
  ensureKey(opening.file.hive, fullName);
  opening.changed = opening.changed || opening.file.hive.keys.size() != before;
  ++opening.openKeys;
  return {RegKey{fullName, &opening}, {}};
}

ValueSetting setDefaultValue(const RegKey& key, std::u16string_view value) {
  HiveOpening& opening = openingOf(key);
  // Under the lock no key goes away, and every key of the opening is in its hive.
  setKeyValue(opening.file.hive, ensureKey(opening.file.hive, key.fullName), value);
  opening.changed = true;
  return {true, {}};
}

KeyClosing closeRegKey(RegKey& key) {
  HiveOpening* opening = static_cast<HiveOpening*>(key.handle);
  key.handle = nullptr;
  if (opening == nullptr || --opening->openKeys > 0) return {};
  HiveUpdate saved;
  if (opening->changed) saved = saveHive(opening->file);
  closeHive(opening->file);
  delete opening;
  if (saved.failure != HiveFailure::None) return {false, saved.reason};
  return {};
}

}  // namespace tolbrisk
