#include "letter_case_probe.h"

#include <unordered_set>

namespace tolbrisk {

bool probeIgnoresLetterCase(const Listing& listing, const ListedFolder& folder) {
  const auto first = listing.entries.begin() + folder.firstEntry;
  const auto last = first + folder.entryCount;
  std::unordered_set<std::u16string_view> listed;
  for (auto entry = first; entry != last; ++entry) listed.insert(entryName(listing, *entry));

  for (auto entry = first; entry != last; ++entry) {
    const std::u16string_view name = entryName(listing, *entry);
    for (LetterCase letterCase : {LetterCase::Upper, LetterCase::Lower}) {
      const std::u16string variant = changeLetterCase(name, letterCase);
      if (variant == name || listed.count(variant) != 0) continue;
      std::u16string path = folder.path;
      if (path.empty() || !isPathSeparator(path.back())) path += pathSeparator();
      return entryExists(path + variant);
    }
  }
  return false;
}

}  // namespace tolbrisk
