// The names one folder holds while the pass goes on, so that a preview meets every target just
// as a real run would meet it on disk: names vacated by earlier moves are free again, names
// taken by them are occupied.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tolbrisk/platform/filesystem.h"

namespace tolbrisk {

// A flat hash table over the names the folder holds now, since a folder may hold a million: no
// allocation and no copy per listed name, and a lookup that mostly touches one slot. A move
// takes out the name it vacates, so the table holds one name per entry however many moves are
// played. A slot refers to a listed entry by its number, or to a given name by where it lies
// in givenBlocks, packed one byte a unit where it can be.
struct FolderNames {
  bool ignoresCase = false;
  const ListedEntry* entries = nullptr;  // the folder's entries in the listing
  std::uint32_t entryCount = 0;
  std::uint32_t firstNameOffset = 0;     // where the folder's names begin in the listing's arena
  std::u16string_view listedNames;       // the folder's names, back to back (upper case if ignored)
  std::u16string upperCaseNames;         // what listedNames shows when case is ignored
  std::vector<std::string> givenBlocks;  // the names the pass gave, each with its length before it
  std::vector<std::uint64_t> slots;      // 0 when free, else the upper half of the hash and a reference
  size_t used = 0;                       // slots that are not free
};

// Starts from every entry the listing saw in the folder (files, folders and links alike).
// The listing must outlive names.
void loadFolderNames(FolderNames& names, const Listing& listing, const ListedFolder& folder,
                     bool ignoresCase);

// Fetches ahead the slots that a move of entry to newName meets, so that the wait for memory
// overlaps the work done before the move is played.
void expectMove(const FolderNames& names, size_t entry, std::u16string_view newName);

// What a move of the folder's entry number `entry` (in listing order) to newName meets: when
// newName is free, the entry's name is vacated, newName taken, and the result true.
bool takeName(FolderNames& names, size_t entry, std::u16string_view newName);

}  // namespace tolbrisk
