#include "closing_tally.h"

#include "tolbrisk/platform/console.h"
#include "tolbrisk/platform/decimal_text.h"
#include "tolbrisk/settings/saved_lines.h"

namespace tolbrisk {

void writeTally(const RenameTally& tally, TallyWords words) {
  const bool preview = words == TallyWords::Preview || words == TallyWords::UndoPreview;
  const bool undo = words == TallyWords::Undo || words == TallyWords::UndoPreview;
  std::u16string line = u"Tally: ";
  line += undo ? (preview ? u"to move back " : u"moved back ") : (preview ? u"to rename " : u"renamed ");
  line += decimalText(tally.renamed);
  line += preview ? u", to skip (target exists) " : u", skipped (target exists) ";
  line += decimalText(tally.skipped);
  line += undo ? u", lines left alone " : u", not renamed ";
  line += decimalText(tally.notRenamed) + u", failed " + decimalText(tally.failed);
  writeLine(line);
}

int tallyExitCode(const RenameTally& tally) {
  if (tally.failed > 0 || outputFailed()) return 1;
  return tally.skipped > 0 || tally.notRenamed > 0 ? 2 : 0;
}

bool confirmedAfterPreview(const RenameTally& preview, bool undoing) {
  for (;;) {
    writeLine(std::u16string(kGoAheadQuestion) + decimalText(preview.renamed) +
              (undoing ? u" to move back, " : u" to rename, ") +
              decimalText(preview.skipped + preview.notRenamed + preview.failed) +
              u" to leave: [Y]es / [N]o");
    const Key key = readKey();
    if (key != Key::EndOfInput) writeLine(u"");  // the echoed key's line ends before what follows
    switch (key) {
      case Key::Y:
        return true;
      case Key::N:
      case Key::Escape:
      case Key::EndOfInput:
        writeLine(undoing ? u"Nothing moved back" : u"Nothing renamed");
        return false;
      case Key::Other:
        break;
    }
  }
}

}  // namespace tolbrisk
