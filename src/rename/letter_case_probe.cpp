#include "letter_case_probe.h"

#include "tolbrisk/platform/decimal_text.h"

namespace tolbrisk {

bool probeIgnoresLetterCase(const MoveFolder& folder) {
  // Making a file costs far more than asking; on a tree of small folders, most of a preview.
  if (const std::optional<bool> known = volumeIgnoresLetterCase(folder)) return *known;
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
