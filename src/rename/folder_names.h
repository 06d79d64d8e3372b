// The names one folder holds while the pass goes on, so that a preview meets every target just
// as a real run would meet it on disk: names vacated by earlier moves are free again, names
// taken by them are occupied.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "filesystem.h"

namespace tolbrisk {

// A flat hash table over views, since a folder may hold a million names: no allocation per
// name, and a lookup that mostly touches one slot.
struct FolderNames {
  bool ignoresCase = false;
  std::u16string upperCaseNames;        // the listed names in upper case, when case is ignored
  // Every name held at some time, by id: first the listed entries in their order, then the
  // names the pass gave.
  std::vector<std::u16string_view> names;
  std::vector<bool> vacated;         // by id
  std::vector<std::uint64_t> slots;  // 0 when free, else the upper half of the hash and id + 1
  // Names the pass gave, which the listing never saw, packed in blocks that never move so
  // that views into them stay valid.
  std::vector<std::unique_ptr<char16_t[]>> givenBlocks;
  char16_t* givenNext = nullptr;  // the free part of the last block
  size_t givenFree = 0;
};

// Starts from every entry the listing saw in the folder (files, folders and links alike).
void loadFolderNames(FolderNames& names, const Listing& listing, const ListedFolder& folder,
                     bool ignoresCase);

// What a move of the folder's entry number `entry` (in listing order) to newName meets: when
// newName is free, the entry's name is vacated, newName taken, and the result true.
bool takeName(FolderNames& names, size_t entry, std::u16string_view newName);

}  // namespace tolbrisk
