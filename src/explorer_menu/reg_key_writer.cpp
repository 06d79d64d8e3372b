#include "tolbrisk/explorer_menu/explorer_menu.h"
#include "tolbrisk/platform/console.h"

namespace tolbrisk {

WrittenKey createRegKey(const RegKey& rk, std::u16string_view name, std::u16string_view value) {
  const KeyCreation created = createSubkey(rk, name);
  if (!created.key) {
    writeLine(u"Failed to create '" + rk.fullName + u"\\" + std::u16string(name) + u"'");
    // The platform's reason, which the line above leaves out.
    writeLine(created.reason);
    return {};
  }
  const RegKey& key = *created.key;

  // The echo comes first and shows the value even when storing it fails.
  writeLine(u"[" + key.fullName + u"]");
  writeLine(u"@=" + std::u16string(value));
  writeLine(u"");

  const ValueSetting setting = setDefaultValue(key, value);
  if (!setting.stored) {
    writeLine(u"Failed to set value:");
    writeLine(value);
    writeLine(u"in registry:");
    writeLine(key.fullName);
    writeLine(setting.reason);  // the platform's reason, which the lines above leave out
  }
  return {key, setting.stored};
}

}  // namespace tolbrisk
