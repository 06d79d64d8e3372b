#include "tolbrisk/app/run.h"

#include "banner.h"
#include "closing_tally.h"
#include "tolbrisk/explorer_menu/explorer_menu.h"
#include "tolbrisk/options/options.h"
#include "tolbrisk/platform/console.h"
#include "tolbrisk/platform/decimal_text.h"
#include "tolbrisk/platform/stop_request.h"
#include "tolbrisk/rename/rename.h"
#include "tolbrisk/settings/saved_lines.h"
#include "tolbrisk/undo/undo.h"

namespace tolbrisk {
namespace {

// An undo knows where each run of a file of runs appended one after another begins by its banner.
static_assert(std::u16string_view(kBanner).starts_with(kBannerStart) &&
              std::u16string_view(kBanner).ends_with(kBannerEnd));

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

// A mode that moves files: gives its exit code, fills the tally and says whether it was stopped.
using MovingMode = int (*)(const RunSettings& settings, RenameTally& tally, bool& stopped);

// A mode that moves files, run once, or with -c first as a preview and then, if the answer is
// yes, for real. Gives the exit code of the run so far.
int runMovingMode(const RunSettings& settings, bool undoing, MovingMode pass) {
  RenameTally tally;
  bool stopped = false;
  int exitCode = 0;
  bool preview = settings.outputOnly;
  if (settings.confirmFirst) {
    RunSettings previewSettings = settings;
    previewSettings.outputOnly = true;
    exitCode = pass(previewSettings, tally, stopped);
    preview = true;
    if (exitCode == 0 && !stopped) {
      if (tally.renamed == 0) {
        writeLine(undoing ? u"Nothing to move back" : u"Nothing to rename");
      } else if (confirmedAfterPreview(tally, undoing)) {
        RunSettings realSettings = settings;
        realSettings.outputOnly = false;
        tally = {};
        preview = false;
        exitCode = pass(realSettings, tally, stopped);
      } else {
        // Declined: the files the preview found are left as they are, which the tally tells
        // in the words of what was done, not of what a run would do.
        tally.notRenamed += tally.renamed + tally.skipped;
        tally.renamed = tally.skipped = 0;
        preview = false;
      }
    }
  } else {
    exitCode = pass(settings, tally, stopped);
  }
  if (settings.tallyAtEnd) {
    writeTally(tally, undoing ? (preview ? TallyWords::UndoPreview : TallyWords::Undo)
                              : (preview ? TallyWords::Preview : TallyWords::Renamed));
    if (exitCode == 0) exitCode = tallyExitCode(tally);
  }
  if (stopped) endStoppedRun();
  return exitCode;
}

int renameMode(const RunSettings& settings, RenameTally& tally, bool& stopped) {
  const RenameOutcome outcome = renameFiles(settings, tally);
  stopped = outcome == RenameOutcome::Stopped;
  return outcome == RenameOutcome::Completed ? 0 : 1;
}

int undoMode(const RunSettings& settings, RenameTally& tally, bool& stopped) {
  const UndoOutcome outcome = undoFromSavedOutput(settings, tally);
  stopped = outcome == UndoOutcome::Stopped;
  return outcome == UndoOutcome::Completed ? 0 : 1;
}

}  // namespace

int run(std::vector<std::u16string>& cmdArgs) {
  writeLine(kBanner);
  const RunSettings settings = parseOptions(cmdArgs);
  // An undo takes no patterns: the listing would be the help text, for nothing.
  if (!settings.undoing) listPatterns(settings.patterns);

  int exitCode = 0;
  if (settings.undoing) {
    exitCode = runMovingMode(settings, true, undoMode);
  } else if (settings.makeMenuEntry) {
    if (registerMenuEntry(settings, cmdArgs) == MenuOutcome::EndRun) return -1;
  } else if (!settings.inputFolder.empty()) {
    exitCode = runMovingMode(settings, false, renameMode);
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
