// Whether a folder ignores letter case in names: from its volume, else from a listed name looked
// up in other letter case, else (in a real run only) from a file of our own.
#pragma once

#include "tolbrisk/platform/filesystem.h"

namespace tolbrisk {

// Asks the volume where it can tell. Else looks up a listed name of the folder with its ASCII
// letters in the other case: found as the same entry, case is ignored; not found (or found as
// another entry), respected. Only where no listed name has an ASCII letter, and only where
// mayWrite, makes an empty hidden file in the folder, looks it up in upper case and removes it;
// a preview (no mayWrite) then takes the folder to respect case, as where no such file can be
// made (a read-only folder).
bool probeIgnoresLetterCase(const MoveFolder& folder, const Listing& listing, const ListedFolder& listed,
                            bool mayWrite);

}  // namespace tolbrisk
