// The names one folder holds while the pass goes on, so that a preview meets every target just
// as a real run would meet it on disk: names vacated by earlier moves are free again, names
// taken by them are occupied.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tolbrisk/platform/filesystem.h"

namespace tolbrisk {

// A flat hash table over the names, since a folder may hold a million: no allocation and no
// copy per listed name, and a lookup that mostly touches one slot. A name has an id: first
// the listed entries in their order, then the names the pass gave.
struct FolderNames {
  bool ignoresCase = false;
  const ListedEntry* entries = nullptr;  // the folder's entries in the listing
  std::uint32_t entryCount = 0;
  std::uint32_t firstNameOffset = 0;      // where the folder's names begin in the listing's arena
  std::u16string_view listedNames;        // the folder's names, back to back (upper case if ignored)
  std::u16string upperCaseNames;          // what listedNames shows when case is ignored
  std::u16string givenNames;              // the names the pass gave, back to back
  std::vector<std::uint64_t> givenSpans;  // per given name its offset in givenNames and length
  std::vector<bool> vacated;              // by id
  std::vector<std::uint64_t> slots;       // 0 when free, else the upper half of the hash and id + 1
};

// Starts from every entry the listing saw in the folder (files, folders and links alike).
// The listing must outlive names.
void loadFolderNames(FolderNames& names, const Listing& listing, const ListedFolder& folder,
                     bool ignoresCase);

// What a move of the folder's entry number `entry` (in listing order) to newName meets: when
// newName is free, the entry's name is vacated, newName taken, and the result true.
bool takeName(FolderNames& names, size_t entry, std::u16string_view newName);

// A move of the entry that gives up its name and takes none (its new name is its own already).
void vacateName(FolderNames& names, size_t entry);

}  // namespace tolbrisk
