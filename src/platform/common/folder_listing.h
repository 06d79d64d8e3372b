// Reading one folder, the part of a listing that differs between systems; the walk over a
// tree (filesystem_tree.cpp) is the same everywhere and does all the bookkeeping around it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tolbrisk/platform/filesystem.h"

namespace tolbrisk {

// Appends the entries of the folder at folder.path to the listing, each marked with folderIndex,
// and, where pending is given, the paths of its real subfolders (never links to folders) in the
// order the system lists them; sets what folder knows of the folder besides. Returns false, with
// a failure and no entries appended, when the folder cannot be opened at all; a failure while
// reading keeps what was read before it.
bool readOneFolder(Listing& listing, ListedFolder& folder, std::uint32_t folderIndex,
                   std::vector<std::u16string>* pending);

}  // namespace tolbrisk
