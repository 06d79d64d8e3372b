#include "folder_names.h"

#include <algorithm>
#include <functional>

namespace tolbrisk {
namespace {

constexpr std::uint64_t kIdMask = 0xFFFFFFFFu;
constexpr std::uint64_t kHashMask = ~kIdMask;

std::uint64_t hashOf(std::u16string_view name) {
  return std::hash<std::u16string_view>{}(name);
}

std::u16string_view nameOf(const FolderNames& names, size_t id) {
  if (id < names.entryCount) {
    const ListedEntry& entry = names.entries[id];
    return names.listedNames.substr(entry.nameOffset - names.firstNameOffset, entry.nameLength);
  }
  const std::uint64_t span = names.givenSpans[id - names.entryCount];
  return std::u16string_view(names.givenNames).substr(span >> 32, span & kIdMask);
}

struct Search {
  bool found = false;   // a live name equals the key
  size_t freeSlot = 0;  // when not found: where the key would go
};

Search findKey(const FolderNames& names, std::u16string_view key, std::uint64_t hash) {
  const size_t mask = names.slots.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    const std::uint64_t slot = names.slots[i];
    if (slot == 0) return {false, i};
    const size_t id = (slot & kIdMask) - 1;
    if ((slot & kHashMask) == (hash & kHashMask) && !names.vacated[id] && nameOf(names, id) == key) {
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
    if (slot != 0) placeSlot(slots, slot, hashOf(nameOf(names, (slot & kIdMask) - 1)));
  }
  names.slots = std::move(slots);
}

}  // namespace

void loadFolderNames(FolderNames& names, const Listing& listing, const ListedFolder& folder,
                     bool ignoresCase) {
  names = FolderNames{};
  names.ignoresCase = ignoresCase;
  names.entries = listing.entries.data() + folder.firstEntry;
  names.entryCount = folder.entryCount;
  if (folder.entryCount == 0) return;
  // The listing appends a folder's names one after the other.
  const ListedEntry& last = names.entries[folder.entryCount - 1];
  names.firstNameOffset = names.entries[0].nameOffset;
  names.listedNames =
      std::u16string_view(listing.names)
          .substr(names.firstNameOffset, last.nameOffset + last.nameLength - names.firstNameOffset);
  if (ignoresCase) {
    names.upperCaseNames = changeLetterCase(names.listedNames, LetterCase::Upper);
    names.listedNames = names.upperCaseNames;
  }
  // Room for every entry and one new name per entry. Reserved room costs no memory until it is
  // used, and what never grows is never copied.
  reserveSlots(names, 2 * size_t{folder.entryCount});
  names.vacated.reserve(2 * size_t{folder.entryCount});
  names.vacated.resize(folder.entryCount);
  names.givenSpans.reserve(folder.entryCount);
  names.givenNames.reserve(2 * names.listedNames.size());

  // Each slot is a likely cache miss in a big folder: the hashes of a batch are taken and
  // their slots fetched ahead, so that the misses of the batch overlap.
  constexpr size_t kBatch = 16;
  const size_t mask = names.slots.size() - 1;
  std::uint64_t hashes[kBatch];
  for (size_t start = 0; start < folder.entryCount; start += kBatch) {
    const size_t count = std::min<size_t>(kBatch, folder.entryCount - start);
    for (size_t i = 0; i < count; ++i) {
      hashes[i] = hashOf(nameOf(names, start + i));
      __builtin_prefetch(&names.slots[hashes[i] & mask]);
    }
    for (size_t i = 0; i < count; ++i)
      placeSlot(names.slots, (hashes[i] & kHashMask) | (start + i + 1), hashes[i]);
  }
}

bool takeName(FolderNames& names, size_t entry, std::u16string_view newName) {
  std::u16string upper;
  if (names.ignoresCase) upper = changeLetterCase(newName, LetterCase::Upper);
  const std::u16string_view key = names.ignoresCase ? std::u16string_view(upper) : newName;
  const std::uint64_t hash = hashOf(key);
  reserveSlots(names, names.vacated.size() + 1);
  const Search search = findKey(names, key, hash);
  if (search.found) return false;

  names.vacated[entry] = true;
  names.givenSpans.push_back(std::uint64_t{names.givenNames.size()} << 32 | key.size());
  names.givenNames += key;
  names.vacated.push_back(false);
  names.slots[search.freeSlot] = (hash & kHashMask) | names.vacated.size();
  return true;
}

}  // namespace tolbrisk
