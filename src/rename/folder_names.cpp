#include "folder_names.h"

#include <algorithm>

namespace tolbrisk {
namespace {

std::u16string keyOf(const FolderNames& names, std::u16string_view name) {
  return names.ignoresCase ? changeLetterCase(name, LetterCase::Upper) : std::u16string(name);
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
  names.present.reserve(folder.entryCount);
  if (!ignoresCase) {
    for (auto entry = first; entry != last; ++entry) names.present.insert(entryName(listing, *entry));
    return;
  }
  // Filled whole before any view is taken, so that no view outlives a reallocation.
  for (auto entry = first; entry != last; ++entry) {
    names.upperCaseNames += changeLetterCase(entryName(listing, *entry), LetterCase::Upper);
  }
  size_t offset = 0;
  for (auto entry = first; entry != last; ++entry) {
    names.present.insert(std::u16string_view(names.upperCaseNames).substr(offset, entry->nameLength));
    offset += entry->nameLength;
  }
}

bool holdsName(const FolderNames& names, std::u16string_view name) {
  if (!names.ignoresCase) return names.present.count(name) != 0;
  return names.present.count(changeLetterCase(name, LetterCase::Upper)) != 0;
}

void recordMove(FolderNames& names, std::u16string_view name, std::u16string_view newName) {
  names.present.erase(keyOf(names, name));
  names.present.insert(keepGivenName(names, keyOf(names, newName)));
}

}  // namespace tolbrisk
