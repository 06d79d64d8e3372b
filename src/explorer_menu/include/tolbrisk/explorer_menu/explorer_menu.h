// The right-click entry for folders in Windows Explorer, which stores the program's own
// command line with the current options.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tolbrisk/platform/registry.h"
#include "tolbrisk/settings/run_settings.h"

namespace tolbrisk {

struct WrittenKey {
  std::optional<RegKey> key;  // none when it could not be created
  bool written = false;       // the key was created and its value stored
};

// Creates the subkey name below rk (or opens it where it exists) and sets its default value to
// value, echoing both in the shape of a registry export. Gives the subkey also when its value
// could not be set; no key when it could not be created. Every failure is written out.
WrittenKey createRegKey(const RegKey& rk, std::u16string_view name, std::u16string_view value);

// EndRun: the registry could not be opened, or refused a key or value, or could not keep them;
// the run ends at once with exit code -1, no pause.
enum class MenuOutcome { Returned, EndRun };

// Asks for confirmation, rewrites cmdArgs in place so that the clicked folder takes the place
// of the -e option, and writes the entry's key and its command key.
MenuOutcome registerMenuEntry(const RunSettings& settings, std::vector<std::u16string>& cmdArgs);

}  // namespace tolbrisk
