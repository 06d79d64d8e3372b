#include "letter_case_probe.h"

#include <algorithm>

namespace tolbrisk {

bool probeIgnoresLetterCase(const Listing& listing, const ListedFolder& folder) {
  const auto first = listing.entries.begin() + folder.firstEntry;
  const auto last = first + folder.entryCount;
  for (auto entry = first; entry != last; ++entry) {
    const std::u16string_view name = entryName(listing, *entry);
    for (LetterCase letterCase : {LetterCase::Upper, LetterCase::Lower}) {
      const std::u16string variant = changeLetterCase(name, letterCase);
      if (variant == name) continue;
      if (!entryExists(joinPath(folder.path, variant))) return false;
      const bool listed = std::any_of(
          first, last, [&](const ListedEntry& other) { return entryName(listing, other) == variant; });
      if (!listed) return true;
    }
  }
  return false;
}

}  // namespace tolbrisk
