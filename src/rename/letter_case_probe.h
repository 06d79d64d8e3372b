// Whether a listed folder ignores letter case in names, found without writing anything.
#pragma once

#include "tolbrisk/platform/filesystem.h"

namespace tolbrisk {

// Looks up one of the folder's names in another letter case. Not found: the folder respects
// case. Found, and not itself a name the listing saw: it ignores case. One lookup per folder,
// and a scan of its names only where the lookup finds something. A folder with no name that
// can change case is taken to respect it.
bool probeIgnoresLetterCase(const Listing& listing, const ListedFolder& folder);

}  // namespace tolbrisk
