// Reading one folder, the part of a listing that differs between systems; the walk over a
// tree (filesystem_tree.cpp) is the same everywhere.
#pragma once

#include <string>
#include <vector>

#include "filesystem.h"

namespace tolbrisk {

// Appends the entries of one folder to the listing, or a failure with the system's reason,
// and, where pending is given, the folder's real subfolders (never links to folders) to it.
void listOneFolder(Listing& listing, std::u16string path, std::vector<std::u16string>* pending);

}  // namespace tolbrisk
