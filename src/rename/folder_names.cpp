#include "folder_names.h"

#include <algorithm>
#include <functional>

namespace tolbrisk {
namespace {

constexpr std::uint64_t kIdMask = 0xFFFFFFFFu;
constexpr std::uint64_t kHashMask = ~kIdMask;

std::uint64_t hashOf(std::u16string_view name) { return std::hash<std::u16string_view>{}(name); }

struct Search {
  bool found = false;  // a live entry holds the key
  size_t freeSlot = 0;  // when not found: where the key would go
};

Search findKey(const FolderNames& names, std::u16string_view key, std::uint64_t hash) {
  const size_t mask = names.slots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const std::uint64_t slot = names.slots[i];
    if (slot == 0) return {false, i};
    const size_t id = (slot & kIdMask) - 1;
    if ((slot & kHashMask) == (hash & kHashMask) && !names.vacated[id] && names.names[id] == key) {
      return {true, i};
    }
  }
}

void placeSlot(std::vector<std::uint64_t>& slots, std::uint64_t slot, std::uint64_t hash) {
  const size_t mask = slots.size() - 1;
  size_t i = hash & mask;
  while (slots[i] != 0) i = (i + 1) & mask;
  slots[i] = slot;
}

// Keeps at least half the slots free, so that every search ends soon at a free one.
void reserveSlots(FolderNames& names, size_t count) {
  size_t size = 16;
  while (size < 2 * count) size *= 2;
  if (size <= names.slots.size()) return;
  std::vector<std::uint64_t> slots(size);
  for (std::uint64_t slot : names.slots) {
    if (slot != 0) placeSlot(slots, slot, hashOf(names.names[(slot & kIdMask) - 1]));
  }
  names.slots = std::move(slots);
}

void appendName(FolderNames& names, std::u16string_view key) {
  names.names.push_back(key);
  names.vacated.push_back(false);
}

// A copy of name in the folder's blocks of given names.
std::u16string_view keepGivenName(FolderNames& names, std::u16string_view name) {
  constexpr size_t kBlockSize = 64 * 1024;
  if (names.givenFree < name.size()) {
    const size_t size = std::max(kBlockSize, name.size());
    names.givenNext = names.givenBlocks.emplace_back(std::make_unique<char16_t[]>(size)).get();
    names.givenFree = size;
  }
  char16_t* start = names.givenNext;
  std::copy(name.begin(), name.end(), start);
  names.givenNext += name.size();
  names.givenFree -= name.size();
  return {start, name.size()};
}

}  // namespace

void loadFolderNames(FolderNames& names, const Listing& listing, const ListedFolder& folder,
                     bool ignoresCase) {
  names = FolderNames{};
  names.ignoresCase = ignoresCase;
  const auto first = listing.entries.begin() + folder.firstEntry;
  const auto last = first + folder.entryCount;
  // Room for every entry and one new name per entry, so that a preview of a whole folder
  // never has to grow the table.
  reserveSlots(names, 2 * size_t{folder.entryCount});
  names.names.reserve(folder.entryCount);
  names.vacated.reserve(2 * size_t{folder.entryCount});
  if (ignoresCase) {
    // Filled whole before any view is taken, so that no view outlives a reallocation.
    for (auto entry = first; entry != last; ++entry) {
      names.upperCaseNames += changeLetterCase(entryName(listing, *entry), LetterCase::Upper);
    }
  }
  size_t offset = 0;
  for (auto entry = first; entry != last; ++entry) {
    appendName(names, ignoresCase ? std::u16string_view(names.upperCaseNames).substr(offset, entry->nameLength)
                                  : entryName(listing, *entry));
    offset += entry->nameLength;
  }
  // Each slot is a likely cache miss in a big folder: the hashes of a batch are taken and their
  // slots fetched ahead, so that the misses of the batch overlap.
  constexpr size_t kBatch = 16;
  const size_t mask = names.slots.size() - 1;
  std::uint64_t hashes[kBatch];
  for (size_t start = 0; start < names.names.size(); start += kBatch) {
    const size_t count = std::min(kBatch, names.names.size() - start);
    for (size_t i = 0; i < count; ++i) {
      hashes[i] = hashOf(names.names[start + i]);
      __builtin_prefetch(&names.slots[hashes[i] & mask]);
    }
    for (size_t i = 0; i < count; ++i) placeSlot(names.slots, (hashes[i] & kHashMask) | (start + i + 1), hashes[i]);
  }
}

bool takeName(FolderNames& names, size_t entry, std::u16string_view newName) {
  std::u16string upper;
  const std::u16string_view key = names.ignoresCase ? (upper = changeLetterCase(newName, LetterCase::Upper)) : newName;
  const std::uint64_t hash = hashOf(key);
  reserveSlots(names, names.names.size() + 1);
  const Search search = findKey(names, key, hash);
  if (search.found) return false;
  names.vacated[entry] = true;
  appendName(names, keepGivenName(names, key));
  names.slots[search.freeSlot] = (hash & kHashMask) | names.names.size();
  return true;
}

}  // namespace tolbrisk
