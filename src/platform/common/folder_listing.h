// Reading one folder, the part of a listing that differs between systems; the walk over a
// tree (filesystem_tree.cpp) is the same everywhere.
#pragma once

#include <string>
#include <vector>

#include "tolbrisk/platform/filesystem.h"

namespace tolbrisk {

// Appends the entries of one folder to the listing, or a failure with the system's reason,
// and, where pending is given, the folder's real subfolders (never links to folders) to it.
void listOneFolder(Listing& listing, std::u16string path, std::vector<std::u16string>* pending);

// Adds a folder whose entries listOneFolder has appended, and puts the subfolders it pushed
// since firstSubfolder in the order the walk should meet them.
void finishFolder(Listing& listing, ListedFolder folder, std::u16string path,
                  std::vector<std::u16string>* pending, size_t firstSubfolder);

}  // namespace tolbrisk
