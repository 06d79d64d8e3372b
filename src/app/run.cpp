#include "tolbrisk/app/run.h"

#include "tolbrisk/explorer_menu/explorer_menu.h"
#include "tolbrisk/options/options.h"
#include "tolbrisk/platform/console.h"
#include "tolbrisk/platform/decimal_text.h"
#include "tolbrisk/platform/stop_request.h"
#include "tolbrisk/rename/rename.h"

namespace tolbrisk {
namespace {

void listPatterns(const PatternTable& patterns) {
  const size_t count = patterns.inputPatterns.size();
  for (size_t k = 0; k < count; ++k) {
    writeText(u"RegEx ");
    writeText(decimalText(k + 1));
    writeText(u": ");
    if (const auto& input = patterns.inputPatterns[k]) writeText(*input);
    writeText(u" => ");
    // An output entry that is absent or missing is listed like one that is too short.
    const PatternEntry* output = k < patterns.outputPatterns.size() ? &patterns.outputPatterns[k] : nullptr;
    if (output != nullptr && output->has_value() && (*output)->size() >= k + 1) {
      writeLine(**output);
    } else {
      outputHelp();
    }
  }
}

}  // namespace

int run(std::vector<std::u16string>& cmdArgs) {
  writeLine(u"Tolbrisk v1.5 Copyright (c) 2026 the Tolbrisk authors");
  const RunSettings settings = parseOptions(cmdArgs);
  listPatterns(settings.patterns);

  int exitCode = 0;
  if (settings.makeMenuEntry) {
    if (registerMenuEntry(settings, cmdArgs) == MenuOutcome::EndRun) return -1;
  } else if (!settings.inputFolder.empty()) {
    const RenameOutcome outcome = renameFiles(settings);
    if (outcome == RenameOutcome::Stopped) endStoppedRun();
    if (outcome != RenameOutcome::Completed) exitCode = 1;
  }

  if (settings.pauseWhenDone) {
    writeLine(u"Press Any Key To Continue");
    // Input that is no terminal belongs to whoever started the run (a script's loop, a file):
    // the pause takes nothing from it.
    if (inputIsTerminal()) readKey();
  }
  return exitCode;
}

}  // namespace tolbrisk
