#include "folder_names.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <utility>

#include "tolbrisk/platform/unit_blocks.h"

namespace tolbrisk {
namespace {

// The folders whose moves have the entries and names they compare fetched ahead.
constexpr std::uint32_t kFetchAheadEntries = 16384;

// A reference: an entry number + 1 or, with kGiven, where a given name lies in givenBlocks.
constexpr std::uint32_t kGiven = 0x80000000u;
constexpr std::uint32_t kWide = 0x80000000u;  // in a given name's length: two bytes a unit
// A given name's reference: its block, and where in the block it begins.
constexpr unsigned kBlockBits = 20;
constexpr std::uint32_t kInBlockMask = (1u << kBlockBits) - 1;

// Both halves of the full product of a and b folded together: one multiply mixes every bit of
// both into the upper half, which picks the slot.
std::uint64_t foldedProduct(std::uint64_t a, std::uint64_t b) {
  __extension__ using Product = unsigned __int128;
  const Product product = static_cast<Product>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

std::uint64_t wordAt(const char* bytes) {
  std::uint64_t word;
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

// Names are short: sixteen bytes a step, the last step overlapping the one before, each one
// multiply; names of under eight bytes are read one unit at a time.
std::uint64_t hashOf(std::u16string_view name) {
  constexpr std::uint64_t kOdd1 = 0x9E3779B97F4A7C15u;
  constexpr std::uint64_t kOdd2 = 0xBF58476D1CE4E5B9u;
  constexpr std::uint64_t kOdd3 = 0x94D049BB133111EBu;
  const char* bytes = reinterpret_cast<const char*>(name.data());
  const size_t size = name.size() * sizeof(char16_t);
  std::uint64_t hash = kOdd1 ^ size;
  std::uint64_t first = 0;
  std::uint64_t last = 0;
  if (size >= 8) {
    for (size_t at = 0; at + 16 < size; at += 16) {
      hash = foldedProduct(wordAt(bytes + at) ^ kOdd2, wordAt(bytes + at + 8) ^ hash);
    }
    first = wordAt(bytes + (size > 16 ? size - 16 : 0));
    last = wordAt(bytes + size - 8);
  } else {
    for (const char16_t unit : name) first = first << 16 | unit;
  }
  return foldedProduct(foldedProduct(first ^ kOdd2, last ^ hash) ^ kOdd3, kOdd1);
}

// The group a name belongs in comes from the hash's upper half, its tag from the lowest byte,
// which the group does not depend on, so that the names of one group seldom share a tag.
size_t homeOf(std::uint64_t hash, size_t mask) {
  return (hash >> 32) & mask;
}

// 0 marks a free slot and kNoSlotTag the bytes after a group's tags: neither is a name's tag.
std::uint8_t tagOf(std::uint64_t hash) {
  const auto low = static_cast<std::uint8_t>(hash);
  return low == 0 ? 1 : low == kNoSlotTag ? kNoSlotTag - 1 : low;
}

std::u16string_view listedName(const FolderNames& names, size_t entry) {
  const ListedEntry& listed = names.entries[entry];
  return names.listedNames.substr(listed.nameOffset - names.firstNameOffset, listed.nameLength);
}

struct GivenName {
  std::uint32_t length = 0;
  bool wide = false;  // two bytes a unit, else one
  const char* units = nullptr;
};

GivenName givenName(const FolderNames& names, std::uint32_t ref) {
  const char* record = names.givenBlocks[ref >> kBlockBits].bytes.get() + (ref & kInBlockMask);
  std::uint32_t header = 0;
  std::memcpy(&header, record, sizeof header);
  return {header & ~kWide, (header & kWide) != 0, record + sizeof header};
}

bool equalsGivenName(const FolderNames& names, std::uint32_t ref, std::u16string_view key) {
  const GivenName given = givenName(names, ref);
  if (given.length != key.size()) return false;
  if (given.wide) return std::memcmp(given.units, key.data(), key.size() * sizeof(char16_t)) == 0;
  return std::equal(key.begin(), key.end(), given.units,
                    [](char16_t k, char unit) { return k == static_cast<unsigned char>(unit); });
}

// The name that ref stands for, given names widened back into scratch.
std::u16string_view nameOf(const FolderNames& names, std::uint32_t ref, std::u16string& scratch) {
  if ((ref & kGiven) == 0) return listedName(names, ref - 1);
  const GivenName given = givenName(names, ref & ~kGiven);
  scratch.resize(given.length);
  if (given.wide) {
    std::memcpy(scratch.data(), given.units, given.length * sizeof(char16_t));
  } else {
    std::transform(given.units, given.units + given.length, scratch.begin(),
                   [](char unit) { return static_cast<unsigned char>(unit); });
  }
  return scratch;
}

bool isVacated(const FolderNames& names, size_t entry) {
  return (names.vacated[entry / 64] >> (entry % 64) & 1) != 0;
}

bool isVacatedRef(const FolderNames& names, std::uint32_t ref) {
  return (ref & kGiven) == 0 && isVacated(names, ref - 1);
}

// A vacated listed name is told by its bit, before its entry and name are read: in a chain of
// moves the name looked for is most often the one the move before vacated, and in a big folder
// each of those reads is a wait for memory. The names are compared as bytes in one call, where
// the view's compare goes unit by unit.
bool holdsKey(const FolderNames& names, std::uint32_t ref, std::u16string_view key) {
  if ((ref & kGiven) != 0) return equalsGivenName(names, ref & ~kGiven, key);
  if (isVacated(names, ref - 1)) return false;
  const std::u16string_view listed = listedName(names, ref - 1);
  return listed.size() == key.size() &&
         std::memcmp(listed.data(), key.data(), key.size() * sizeof(char16_t)) == 0;
}

struct Search {
  bool found = false;       // a name the folder holds equals the key
  std::uint32_t group = 0;  // where it is, or else the free slot where the key belongs
  std::uint32_t lane = 0;
};

constexpr std::uint64_t kLowBits = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// The top bit of each byte of word that is zero. A borrow can mark only bytes above a zero one,
// so the lowest mark is exact; the others are checked.
std::uint64_t zeroBytes(std::uint64_t word) {
  return (word - kLowBits) & ~word & kHighBits;
}

// The slot from hash's home group on that isHeld takes for the name looked for, or else the first
// free one. A group's slots fill from its first, a full group's names run on into the next, and
// no slot is emptied but by a rebuild: a free slot ends every search. A group's tags are read
// eight at a time.
template <typename IsHeld>
Search searchFrom(const FolderNames& names, std::uint64_t hash, IsHeld isHeld) {
  static_assert(kGroupSlots == 12 && offsetof(SlotGroup, noSlots) == kGroupSlots);
  const size_t mask = names.groups.size() - 1;
  const std::uint8_t tag = tagOf(hash);
  for (size_t g = homeOf(hash, mask);; g = (g + 1) & mask) {
    const SlotGroup& group = names.groups[g];
    const auto* tagBytes = reinterpret_cast<const unsigned char*>(&group);
    for (std::uint32_t first = 0; first < kGroupSlots; first += 8) {
      std::uint64_t word;
      std::memcpy(&word, tagBytes + first, sizeof word);
      const std::uint64_t free = zeroBytes(word);
      std::uint64_t same = zeroBytes(word ^ (kLowBits * tag));
      // Only the tags before the first free slot are names the group holds.
      if (free != 0) same &= (free & -free) - 1;
      for (; same != 0; same &= same - 1) {
        const auto lane = first + static_cast<std::uint32_t>(std::countr_zero(same) / 8);
        if (group.tags[lane] == tag && isHeld(group.refs[lane]))
          return {true, static_cast<std::uint32_t>(g), lane};
      }
      if (free != 0) {
        return {false, static_cast<std::uint32_t>(g),
                first + static_cast<std::uint32_t>(std::countr_zero(free) / 8)};
      }
    }
  }
}

Search findKey(const FolderNames& names, std::u16string_view key, std::uint64_t hash) {
  return searchFrom(names, hash, [&](std::uint32_t ref) { return holdsKey(names, ref, key); });
}

void putSlot(FolderNames& names, const Search& at, std::uint64_t hash, std::uint32_t ref) {
  names.groups[at.group].tags[at.lane] = tagOf(hash);
  names.groups[at.group].refs[at.lane] = ref;
  ++names.used;
}

// The free slot for a name known not to be held.
Search freeSlotFor(const FolderNames& names, std::uint64_t hash) {
  return searchFrom(names, hash, [](std::uint32_t) { return false; });
}

void placeSlot(FolderNames& names, std::uint64_t hash, std::uint32_t ref) {
  putSlot(names, freeSlotFor(names, hash), hash, ref);
}

// Groups enough for count names with a quarter of the slots free, which keeps most groups from
// running on into the next.
size_t groupsFor(size_t count) {
  size_t groups = 1;
  while (3 * kGroupSlots * groups < 4 * count) groups *= 2;
  return groups;
}

// Puts every name held into a table of groupCount groups, leaving the vacated ones out. A slot
// keeps no hash, so each name is hashed again: a pass does this only when it gives more names
// than the table was made for, so it is kept out of takeName, whose every call it would otherwise
// slow with the room for its groups.
[[gnu::noinline]] void rebuildSlots(FolderNames& names, size_t groupCount) {
  const std::vector<SlotGroup> groups = std::exchange(names.groups, std::vector<SlotGroup>(groupCount));
  std::u16string scratch;
  names.used = 0;
  for (const SlotGroup& group : groups) {
    for (size_t lane = 0; lane < kGroupSlots; ++lane) {
      const std::uint32_t ref = group.refs[lane];
      if (group.tags[lane] == 0 || isVacatedRef(names, ref)) continue;
      placeSlot(names, hashOf(nameOf(names, ref, scratch)), ref);
    }
  }
  names.vacatedSlots = 0;
}

// Room for one more name: the vacated names go once they are an eighth of the table, which keeps
// the work of a rebuild to a few slots a move; until then the table grows.
bool makeRoomForOne(FolderNames& names) {
  const size_t groups = names.groups.size();
  const size_t slots = kGroupSlots * groups;
  if (4 * (names.used + 1) <= 3 * slots) return false;
  const size_t held = names.used - names.vacatedSlots + 1;
  rebuildSlots(names, 8 * names.vacatedSlots >= slots ? std::max(groups, groupsFor(held)) : 2 * groups);
  return true;
}

// Writes key one byte a unit at out, and tells whether every unit fitted in its byte. A key of
// eight units or more ends with a step that overlaps the one before, as unit by unit the rest
// of a name would cost more than the whole of it.
bool packNarrow(std::u16string_view key, char* out) {
  EightUnits seen{};
  const auto packEight = [&](size_t at) {
    EightUnits units;
    std::memcpy(&units, key.data() + at, sizeof units);
    seen |= units;
    const EightBytes bytes = __builtin_convertvector(units, EightBytes);
    std::memcpy(out + at, &bytes, sizeof bytes);
  };
  if (key.size() >= 8) {
    for (size_t at = 0; at + 8 < key.size(); at += 8) packEight(at);
    packEight(key.size() - 8);
  } else {
    for (size_t at = 0; at < key.size(); ++at) {
      seen[0] |= key[at];
      out[at] = static_cast<char>(key[at]);
    }
  }
  std::uint64_t words[2];
  std::memcpy(words, &seen, sizeof words);
  return ((words[0] | words[1]) & 0xFF00FF00FF00FF00u) == 0;
}

// Appends key to the given names and returns the reference to it. A block is filled and never
// moves, so the names cost no copy and no room to spare as they grow; a name too big for a
// block gets one of its own. Room is made for two bytes a unit, as whether the name takes one
// is found while it is packed.
std::uint32_t addGivenName(FolderNames& names, std::u16string_view key) {
  const size_t most = sizeof(std::uint32_t) + key.size() * sizeof(char16_t);
  std::vector<GivenBlock>& blocks = names.givenBlocks;
  if (blocks.empty() || blocks.back().size + most > blocks.back().room ||
      blocks.back().size > kInBlockMask) {
    if (blocks.size() >= (kGiven >> kBlockBits) || key.size() >= kWide) {
      throw std::length_error("too many new names in one folder");
    }
    const size_t room = std::max<size_t>(most, size_t{1} << kBlockBits);
    blocks.push_back({std::make_unique_for_overwrite<char[]>(room), 0, room});
  }
  GivenBlock& block = blocks.back();
  const size_t offset = block.size;
  char* units = block.bytes.get() + offset + sizeof(std::uint32_t);
  const bool wide = !packNarrow(key, units);
  if (wide) std::memcpy(units, key.data(), key.size() * sizeof(char16_t));
  const std::uint32_t header = static_cast<std::uint32_t>(key.size()) | (wide ? kWide : 0);
  std::memcpy(block.bytes.get() + offset, &header, sizeof header);
  block.size = offset + sizeof header + key.size() * (wide ? 2 : 1);
  return static_cast<std::uint32_t>(((blocks.size() - 1) << kBlockBits) | offset) | kGiven;
}

// Calls fetch with each reference of the home group of hash that has its tag, as a lookup of
// that hash compares the names they stand for. Only the home group: few names run on past it.
template <typename Fetch>
void forEachCandidate(const FolderNames& names, std::uint64_t hash, Fetch fetch) {
  const SlotGroup& group = names.groups[homeOf(hash, names.groups.size() - 1)];
  const std::uint8_t tag = tagOf(hash);
  for (size_t lane = 0; lane < kGroupSlots && group.tags[lane] != 0; ++lane) {
    if (group.tags[lane] == tag) fetch(group.refs[lane]);
  }
}

// The given names, and the entries of the listed names still held, that a lookup of hash reads.
void fetchEntriesAt(const FolderNames& names, std::uint64_t hash) {
  forEachCandidate(names, hash, [&](std::uint32_t ref) {
    if ((ref & kGiven) != 0) {
      __builtin_prefetch(names.givenBlocks[(ref & ~kGiven) >> kBlockBits].bytes.get() +
                         (ref & kInBlockMask));
    } else if (!isVacated(names, ref - 1)) {
      __builtin_prefetch(&names.entries[ref - 1]);
    }
  });
}

// The listed names that a lookup of hash compares, once fetchEntriesAt has brought their entries.
void fetchListedNamesAt(const FolderNames& names, std::uint64_t hash) {
  forEachCandidate(names, hash, [&](std::uint32_t ref) {
    if ((ref & kGiven) == 0 && !isVacated(names, ref - 1))
      __builtin_prefetch(listedName(names, ref - 1).data());
  });
}

}  // namespace

void vacateEntry(FolderNames& names, size_t entry) {
  std::uint64_t& word = names.vacated[entry / 64];
  const std::uint64_t bit = std::uint64_t{1} << (entry % 64);
  if ((word & bit) != 0) return;
  word |= bit;
  ++names.vacatedSlots;
}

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
    names.upperCaseNames = upcaseName(names.listedNames);
    names.listedNames = names.upperCaseNames;
  }
  // Each move takes a name and vacates one, whose slot stays: room for every entry's name and
  // a given one beside each.
  names.groups.assign(groupsFor(2 * size_t{folder.entryCount}), SlotGroup{});
  names.vacated.assign((folder.entryCount + 63) / 64, 0);
  // From about where the table, entries and names of a folder outgrow a core's own cache; in a
  // smaller folder the fetches are work for nothing.
  names.fetchesNamesAhead = folder.entryCount >= kFetchAheadEntries;

  // Each group is a likely cache miss in a big folder: the hashes of a batch are taken and
  // their groups fetched ahead, so that the misses of the batch overlap.
  constexpr size_t kBatch = 16;
  const size_t mask = names.groups.size() - 1;
  std::uint64_t hashes[kBatch];
  for (size_t start = 0; start < folder.entryCount; start += kBatch) {
    const size_t count = std::min<size_t>(kBatch, folder.entryCount - start);
    for (size_t i = 0; i < count; ++i) {
      hashes[i] = hashOf(listedName(names, start + i));
      __builtin_prefetch(&names.groups[homeOf(hashes[i], mask)], 1);
    }
    for (size_t i = 0; i < count; ++i)
      placeSlot(names, hashes[i], static_cast<std::uint32_t>(start + i + 1));
  }
}

std::optional<std::uint64_t> expectMove(FolderNames& names, std::u16string_view newName) {
  if (names.ignoresCase) return std::nullopt;
  const std::uint64_t hash = hashOf(newName);
  __builtin_prefetch(&names.groups[homeOf(hash, names.groups.size() - 1)], 1);
  if (!names.fetchesNamesAhead) return hash;
  if (names.aheadCount >= 2) fetchListedNamesAt(names, names.aheadHashes[1]);
  if (names.aheadCount >= 1) fetchEntriesAt(names, names.aheadHashes[0]);
  names.aheadHashes[1] = names.aheadHashes[0];
  names.aheadHashes[0] = hash;
  names.aheadCount = std::min<std::uint32_t>(names.aheadCount + 1, 2);
  return hash;
}

bool takeName(FolderNames& names, size_t entry, std::u16string_view newName,
              std::optional<std::uint64_t> expected) {
  std::u16string upper;
  if (names.ignoresCase) upper = upcaseName(newName);
  const std::u16string_view key = names.ignoresCase ? std::u16string_view(upper) : newName;
  const std::uint64_t hash = expected ? *expected : hashOf(key);
  Search search = findKey(names, key, hash);
  if (search.found) return false;

  vacateEntry(names, entry);
  const std::uint32_t ref = addGivenName(names, key);
  // The search ended at the free slot the name belongs in, unless the table was rebuilt.
  if (makeRoomForOne(names)) search = freeSlotFor(names, hash);
  putSlot(names, search, hash, ref);
  return true;
}

}  // namespace tolbrisk
