// The names one folder holds while the pass goes on, so that a preview meets every target just
// as a real run would meet it on disk: names vacated by earlier moves are free again, names
// taken by them are occupied.
#pragma once

#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "filesystem.h"

namespace tolbrisk {

struct FolderNames {
  bool ignoresCase = false;
  std::u16string upperCaseNames;       // the listed names in upper case, when case is ignored
  // Names the pass gave, which the listing never saw, packed in blocks that never move so
  // that views into them stay valid.
  std::vector<std::unique_ptr<char16_t[]>> givenBlocks;
  char16_t* givenNext = nullptr;  // the free part of the last block
  size_t givenFree = 0;
  std::unordered_set<std::u16string_view> present;  // views into the listing or the above
};

// Starts from every entry the listing saw in the folder (files, folders and links alike).
void loadFolderNames(FolderNames& names, const Listing& listing, const ListedFolder& folder,
                     bool ignoresCase);

// True when name is taken, as the system would see it.
bool holdsName(const FolderNames& names, std::u16string_view name);

// name is vacated and newName taken.
void recordMove(FolderNames& names, std::u16string_view name, std::u16string_view newName);

}  // namespace tolbrisk
