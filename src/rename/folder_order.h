// The order the pass takes the listed folders in.
#pragma once

#include <cstdint>
#include <vector>

#include "tolbrisk/platform/filesystem.h"

namespace tolbrisk {

// The listed folders as the listing holds them, or, with deepestFirst, each after every folder
// below it (subfolders in the order they were listed): a folder is renamed in its parent only
// once nothing inside it is needed any more, so that every path a line names is still there.
std::vector<std::uint32_t> folderOrder(const Listing& listing, bool deepestFirst);

}  // namespace tolbrisk
