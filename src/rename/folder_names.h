// The names one folder holds while the pass goes on, so that a preview meets every target just
// as a real run would meet it on disk: names vacated by earlier moves are free again, names
// taken by them are occupied.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tolbrisk/platform/filesystem.h"

namespace tolbrisk {

// Twelve slots in one cache line: a lookup reads the tags of its home group, and the reference
// of a name it finds or puts in is in the same line.
inline constexpr size_t kGroupSlots = 12;
inline constexpr std::uint8_t kNoSlotTag = 0xFF;  // a tag no name has
struct alignas(64) SlotGroup {
  std::uint8_t tags[kGroupSlots] = {};  // 0 when free, else a byte of the name's hash
  // Never free and never matching, so that the tags can be read eight at a time.
  std::uint8_t noSlots[4] = {kNoSlotTag, kNoSlotTag, kNoSlotTag, kNoSlotTag};
  std::uint32_t refs[kGroupSlots] = {};  // an entry number + 1, or a given name's place
};

// Room for the names a pass gives, filled from the start.
struct GivenBlock {
  std::unique_ptr<char[]> bytes;
  size_t size = 0;
  size_t room = 0;
};

// A flat hash table over the names the folder holds now, since a folder may hold a million: no
// allocation and no copy per listed name, and a lookup that mostly reads one cache line. A slot
// is a tag byte from the name's hash and a reference: an entry number, or where a given name lies
// in givenBlocks, packed one byte a unit where it can be. A move marks the listed name it vacates
// instead of looking for its slot, which would cost a hash of that name; the table has room for
// every listed name and a given one beside each, so that a pass neither grows it nor takes the
// marked slots out.
struct FolderNames {
  bool ignoresCase = false;
  const ListedEntry* entries = nullptr;  // the folder's entries in the listing
  std::uint32_t entryCount = 0;
  std::uint32_t firstNameOffset = 0;    // where the folder's names begin in the listing's arena
  std::u16string_view listedNames;      // the folder's names, back to back (upper case if ignored)
  std::u16string upperCaseNames;        // what listedNames shows when case is ignored
  std::vector<GivenBlock> givenBlocks;  // the names the pass gave, each with its length before it
  std::vector<SlotGroup> groups;        // a power of two of them
  size_t used = 0;                      // slots that are not free
  std::vector<std::uint64_t> vacated;   // a bit per entry: a move has vacated its listed name
  size_t vacatedSlots = 0;              // slots of vacated names still in the table
  // What expectMove was asked the last two times, the latest first: a lookup in a big folder
  // waits on its slot, then on an entry, then on its name, each fetched a move apart.
  std::uint64_t aheadHashes[2] = {};
  std::uint32_t aheadCount = 0;
  bool fetchesNamesAhead = false;  // a folder big enough for those waits to count
};

// Starts from every entry the listing saw in the folder (files, folders and links alike).
// The listing must outlive names.
void loadFolderNames(FolderNames& names, const Listing& listing, const ListedFolder& folder,
                     bool ignoresCase);

// Marks the listed name of entry (in listing order) vacated, if the folder still holds it.
void vacateEntry(FolderNames& names, size_t entry);

// Fetches ahead the slot that a move to newName looks at, so that the wait for memory overlaps
// the work done before the move is played, and gives the hash for takeName to reuse; nothing
// where case is ignored, as the name looked up is then another string. The slot asked for the
// time before, there by now, has the entries it points at fetched, and the one before that
// their names: a move whose lookup comes a few files after its expectMove waits on none.
std::optional<std::uint64_t> expectMove(FolderNames& names, std::u16string_view newName);

// What a move of the folder's entry number `entry` (in listing order) to newName meets: when
// newName is free, the entry's name is vacated, newName taken, and the result true. expected:
// what expectMove gave for this newName, if it was asked.
bool takeName(FolderNames& names, size_t entry, std::u16string_view newName,
              std::optional<std::uint64_t> expected = std::nullopt);

}  // namespace tolbrisk
