#include "letter_case_probe.h"

#include "tolbrisk/platform/decimal_text.h"

namespace tolbrisk {
namespace {

bool isAsciiLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// name with the case of each ASCII letter turned over, or nothing where it has none. ASCII
// letters are the ones every volume that ignores case folds.
std::optional<std::u16string> otherCase(std::u16string_view name) {
  std::u16string variant(name);
  bool turned = false;
  for (char16_t& c : variant) {
    if (!isAsciiLetter(c)) continue;
    c ^= 0x20;
    turned = true;
  }
  if (!turned) return std::nullopt;
  return variant;
}

// The answer of a listed name looked up in other case; a few are tried, as a name may be gone
// since the listing.
std::optional<bool> lookUpListedName(const MoveFolder& folder, const Listing& listing,
                                     const ListedFolder& listed) {
  int tries = 0;
  for (std::uint32_t i = 0; i < listed.entryCount && tries < 3; ++i) {
    const std::u16string_view name = entryName(listing, listing.entries[listed.firstEntry + i]);
    // A stopped run's leftovers are settled before the files, and may be gone.
    if (name.starts_with(u".tolbrisk-")) continue;
    const std::optional<std::u16string> variant = otherCase(name);
    if (!variant) continue;
    ++tries;
    // Both spellings listed: two entries, where no folder that ignores case could hold them.
    for (std::uint32_t j = 0; j < listed.entryCount; ++j) {
      if (entryName(listing, listing.entries[listed.firstEntry + j]) == *variant) return false;
    }
    if (const std::optional<bool> answer = lookUpLetterCase(folder, name, *variant)) return answer;
  }
  return std::nullopt;
}

}  // namespace

bool probeIgnoresLetterCase(const MoveFolder& folder, const Listing& listing, const ListedFolder& listed,
                            bool mayWrite) {
  // Looking up costs far less than making a file; asking the volume, less still.
  if (const std::optional<bool> known = volumeIgnoresLetterCase(folder)) return *known;
  if (const std::optional<bool> found = lookUpListedName(folder, listing, listed)) return *found;
  if (!mayWrite) return false;
  // Only a probe that a stopped run left behind holds these names, so a free one comes soon.
  for (std::size_t n = 1;; ++n) {
    switch (probeLetterCase(folder, u".tolbrisk-" + decimalText(n) + u".case-probe")) {
      case LetterCaseProbe::IgnoresCase:
        return true;
      case LetterCaseProbe::RespectsCase:
      case LetterCaseProbe::Failed:
        return false;
      case LetterCaseProbe::NameTaken:
        break;
    }
  }
}

}  // namespace tolbrisk
