// Whether a listed folder ignores letter case in names, found without writing anything.
#pragma once

#include "filesystem.h"

namespace tolbrisk {

// Looks for one of the folder's names in another letter case that the listing did not see; if
// the system finds it, the folder ignores case. One lookup per folder. A folder with no name
// that can change case is taken to respect it.
bool probeIgnoresLetterCase(const Listing& listing, const ListedFolder& folder);

}  // namespace tolbrisk
