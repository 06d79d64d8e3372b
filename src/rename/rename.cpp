#include "tolbrisk/rename/rename.h"

#include "case_only_move.h"
#include "compiled_patterns.h"
#include "folder_names.h"
#include "letter_case_probe.h"
#include "names_may_alias.h"
#include "new_name_check.h"
#include "tolbrisk/platform/console.h"
#include "tolbrisk/platform/filesystem.h"
#include "tolbrisk/platform/stop_request.h"

namespace tolbrisk {
namespace {

// A file or folder name as the console may show it: spelled out on a terminal.
std::u16string shown(std::u16string_view name) {
  std::u16string text;
  appendShownName(text, name);
  return text;
}

// One listed folder as the pass meets it. The letter-case probe and the preview's names cost
// something, so they are made only once a file of the folder needs them.
struct FolderPass {
  const Listing& listing;
  const ListedFolder& folder;
  std::u16string shownPrefix;  // the folder's path with its separator, as shown before a name
  bool probed = false;
  bool ignoresCase = false;
  bool namesLoaded = false;
  FolderNames names{};
  MoveFolder moveFolder{};  // opened at the folder's first move
};

const MoveFolder& heldFolder(FolderPass& pass) {
  if (pass.moveFolder.path.empty()) pass.moveFolder = openMoveFolder(pass.folder.path);
  return pass.moveFolder;
}

bool ignoresLetterCase(FolderPass& pass) {
  if (!pass.probed) {
    pass.ignoresCase = probeIgnoresLetterCase(heldFolder(pass));
    pass.probed = true;
  }
  return pass.ignoresCase;
}

// A change of letter case alone, which on a folder that ignores case leads to the file itself.
// The folder is probed only once such a change is met in it.
bool isCaseOnlyChange(FolderPass& pass, std::u16string_view name, std::u16string_view newName) {
  return name.size() == newName.size() && upcaseName(name) == upcaseName(newName) &&
         ignoresLetterCase(pass);
}

// The full path of the folder's file name, as the lines show it.
std::u16string shownPath(const FolderPass& pass, std::u16string_view name) {
  std::u16string text = pass.shownPrefix;
  appendShownName(text, name);
  return text;
}

bool isListed(const FolderPass& pass, std::u16string_view name) {
  for (std::uint32_t entry = 0; entry < pass.folder.entryCount; ++entry) {
    if (entryName(pass.listing, pass.listing.entries[pass.folder.firstEntry + entry]) == name) return true;
  }
  return false;
}

void reportMove(const FolderPass& pass, std::u16string_view name, std::u16string_view newName,
                const TwoStepMove& move) {
  switch (move.result.status) {
    case MoveStatus::Moved:
      break;
    case MoveStatus::TargetExists:
      writeLine(u"Skipped file: target already exists");
      break;
    case MoveStatus::OldNameTaken:
      writeLine(u"Kept both names: another program saved a new file as " + shownPath(pass, name) +
                u" while it was renamed to " + shown(newName) +
                (move.result.reason.empty() ? u"" : u"; " + move.result.reason));
      break;
    case MoveStatus::Failed:
      writeLine(u"Could not rename " + shownPath(pass, name) + u" to " + shown(newName) + u": " +
                move.result.reason);
      break;
  }
  if (!move.strandedName.empty()) {
    writeLine(u"Could not rename " + shown(joinPath(pass.folder.path, move.strandedName)) + u" back to " +
              shown(name) + u": " + move.strandedReason);
  }
}

void moveFile(FolderPass& pass, std::u16string_view name, std::u16string_view newName) {
  const MoveFolder& folder = heldFolder(pass);
  TwoStepMove move;
  if (isCaseOnlyChange(pass, name, newName)) {
    move = moveThroughTemporaryName(folder, name, newName);
  } else {
    move.result = moveEntry(folder, name, newName);
    if (move.result.status == MoveStatus::TargetExists && move.result.sameFile && isListed(pass, newName)) {
      // A second name of the file, listed as an entry of its own: a hard link that a stopped
      // run left between its link and its unlink.
      move.result = finishLinkedMove(folder, name, newName);
    } else if (move.result.status == MoveStatus::TargetExists && namesMayAlias(name, newName) &&
               isSameEntry(folder.path, name, newName)) {
      // A target that is the file itself under another name, on a folder the probe could not
      // tell apart (a volume that ignores case in ways the probe did not meet). Only names that
      // could alias are worth the test: a skip should cost no more than the refused move.
      move = moveThroughTemporaryName(folder, name, newName);
    }
  }
  reportMove(pass, name, newName, move);
}

// What a real run would meet, played against the folder's names instead of the disk: true
// when the move would be made.
bool previewMove(FolderPass& pass, size_t entry, std::u16string_view name, std::u16string_view newName,
                 std::optional<std::uint64_t> expected) {
  if (!pass.namesLoaded) {
    loadFolderNames(pass.names, pass.listing, pass.folder, ignoresLetterCase(pass));
    pass.namesLoaded = true;
  }
  // A change of letter case alone, where case is ignored, keeps the name the folder knows. The
  // folder is known by now: where it respects case, no name need be upper-cased to tell.
  if (pass.names.ignoresCase && isCaseOnlyChange(pass, name, newName)) return true;
  // Two texts that spell the same bytes are one name on disk.
  if (const std::optional<std::u16string> stored = storedFormIfOther(newName)) {
    return takeName(pass.names, entry, *stored);
  }
  return takeName(pass.names, entry, newName, expected);
}

void renameFile(FolderPass& pass, const CompiledPatterns& patterns, bool outputOnly, size_t entry,
                std::u16string_view name, std::u16string& newName, std::u16string& line) {
  if (const Leftover leftover = readLeftover(name); leftover.found) {
    writeLine(u"Left by a stopped run: " + shownPath(pass, name) +
              (leftover.shortened ? u"; its own name begins with " : u"; its own name is ") +
              shown(leftover.oldName));
    return;
  }
  for (const CompiledPair& pair : patterns.pairs) {
    // No name on disk is longer than the cap, so a longer one is never built whole.
    const regex::ReplaceStatus status =
        regex::replaceAll(pair.input, *pair.output, name, newName, kLongestNameUnits);
    if (status == regex::ReplaceStatus::Timeout) {
      if (stopRequested()) return;  // cut short by the stop, not by its budget
      writeLine(pair.label + u" took too long on " + shownPath(pass, name) + u"; the file is left alone");
      return;
    }
    if (status == regex::ReplaceStatus::EngineFault) {
      writeLine(pair.label + u" failed on " + shownPath(pass, name) +
                u" with a fault of the regex engine; the file is left alone");
      return;
    }
    const bool cut = status == regex::ReplaceStatus::TooLong;
    if (!cut && newName == name) continue;

    const bool fits = fitNewName(newName, cut);
    // A preview's slots are fetched now and its outcome decided once the line is written, so
    // that the wait for memory overlaps the writing.
    std::optional<std::uint64_t> expected;
    if (outputOnly && fits && pass.namesLoaded) expected = expectMove(pass.names, newName);
    // A cut name is known only in part, and its "..." is no part of it: that it is too long is
    // all there is to say.
    const char16_t* problem = cut ? nullptr : newNameProblem(newName);
    line.assign(pass.shownPrefix);
    appendShownName(line, name);
    line.append(pair.lineMiddle);
    appendShownName(line, newName);
    writeLine(line);
    const bool previewSkips =
        problem == nullptr && fits && outputOnly && !previewMove(pass, entry, name, newName, expected);
    if (problem != nullptr) {
      writeLine(u"Not renamed: " + shownPath(pass, name) + u": the new name " + problem);
    } else if (!fits) {
      // The line a move to that name would give, written by the preview as well.
      writeLine(u"Could not rename " + shownPath(pass, name) + u" to " + shown(newName) + u": " +
                nameTooLongReason());
    } else if (previewSkips) {
      writeLine(u"Skipped file: target already exists");
    } else if (!outputOnly) {
      moveFile(pass, name, newName);
    }
    return;
  }
}

std::u16string folderProblem(const FolderLookup& lookup) {
  switch (lookup.status) {
    case FolderStatus::NotFound:
      return u"not found";
    case FolderStatus::NotAFolder:
      return u"not a folder";
    case FolderStatus::NoAccess:
      return u"no access";
    default:
      return lookup.reason;
  }
}

RenameOutcome passOverFolder(const RunSettings& settings) {
  const FolderLookup root = findFolder(settings.inputFolder);
  if (root.status != FolderStatus::Found) {
    // Quoted, as a space typed before or after the folder is the usual slip.
    writeLine(u"Could not use the folder '" + shown(settings.inputFolder) + u"': " + folderProblem(root));
    return RenameOutcome::NoFolder;
  }
  writeLine(u"Progressing " + shown(settings.inputFolder));
  const CompiledPatterns patterns = compilePatterns(settings.patterns);
  if (!patterns.allValid) return RenameOutcome::InvalidPattern;

  flushConsole();  // the listing of a large tree takes a while
  const Listing listing = listFolderTree(root.path, settings.includeSubdirectories);
  for (const ListingFailure& failure : listing.failures) {
    writeLine(u"Could not list folder " + shown(failure.folder) + u": " + failure.reason);
  }

  // Reused for every file, so that the pass allocates nothing per file once they have grown.
  std::u16string newName;
  std::u16string line;
  for (const ListedFolder& folder : listing.folders) {
    if (stopRequested()) break;
    FolderPass pass{.listing = listing, .folder = folder, .shownPrefix = shown(joinPath(folder.path, u""))};
    for (size_t entry = 0; entry < folder.entryCount && !stopRequested(); ++entry) {
      const ListedEntry& listed = listing.entries[folder.firstEntry + entry];
      if (listed.kind != EntryKind::File) continue;
      flushConsoleWhenDue();
      renameFile(pass, patterns, settings.outputOnly, entry, entryName(listing, listed), newName, line);
    }
    closeMoveFolder(pass.moveFolder);
  }
  return RenameOutcome::Completed;
}

}  // namespace

RenameOutcome renameFiles(const RunSettings& settings) {
  catchStopRequests();
  regex::watchStopFlag(&stopRequestFlag());
  const RenameOutcome outcome = passOverFolder(settings);
  releaseStopRequests();
  if (!stopRequested()) return outcome;
  writeLine(u"Stopped by " + stopRequestName() + u" before the rest of the files");
  return RenameOutcome::Stopped;
}

}  // namespace tolbrisk
