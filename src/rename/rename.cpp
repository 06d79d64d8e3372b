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

#include <cstring>

namespace tolbrisk {
namespace {

// The line of every file whose new name is taken, a view made once: measuring a text of units
// runs over it unit by unit.
constexpr std::u16string_view kSkippedLine = u"Skipped file: target already exists";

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

// What the volume said when the folder was listed, where it did: a preview of a tree of small
// folders then opens none of them again. Else the folder is probed.
bool ignoresLetterCase(FolderPass& pass) {
  if (!pass.probed) {
    const std::optional<bool> listed = pass.folder.ignoresLetterCase;
    pass.ignoresCase = listed ? *listed : probeIgnoresLetterCase(heldFolder(pass));
    pass.probed = true;
  }
  return pass.ignoresCase;
}

// A change of letter case alone, which on a folder that ignores case leads to the file itself.
// Where the folder's answer costs nothing (its volume said, or it was probed already), it is
// asked first, so that a folder that respects case upper-cases no names; else the folder is
// probed only once such a change is met in it.
bool isCaseOnlyChange(FolderPass& pass, std::u16string_view name, std::u16string_view newName) {
  if (name.size() != newName.size()) return false;
  if (pass.probed || pass.folder.ignoresLetterCase.has_value()) {
    return ignoresLetterCase(pass) && upcaseName(name) == upcaseName(newName);
  }
  return upcaseName(name) == upcaseName(newName) && ignoresLetterCase(pass);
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
      writeLine(kSkippedLine);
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
  if (isCaseOnlyChange(pass, name, newName)) {
    reportMove(pass, name, newName, moveThroughTemporaryName(folder, name, newName));
    return;
  }
  // Made in place: every file moved or skipped comes here.
  TwoStepMove move{moveEntry(folder, name, newName), {}, {}};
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
  // A change of letter case alone, where case is ignored, keeps the name the folder knows.
  if (isCaseOnlyChange(pass, name, newName)) return true;
  // Two texts that spell the same bytes are one name on disk.
  if (const std::optional<std::u16string> stored = storedFormIfOther(newName)) {
    return takeName(pass.names, entry, *stored);
  }
  return takeName(pass.names, entry, newName, expected);
}

// What the pairs make of one file, found before any of its lines is written.
struct FileChange {
  enum class Kind { None, Leftover, Timeout, Fault, Renamed };
  Kind kind = Kind::None;
  size_t entry = 0;
  std::u16string_view name;
  const CompiledPair* pair = nullptr;  // the pair that gave the outcome
  bool budgetCut = false;              // when Timeout: this one made the pair's budget smaller
  std::u16string newName;              // when Renamed; a buffer kept from file to file
  bool cut = false;                    // newName is only its start: too long to build whole
  bool fits = true;
  std::optional<std::uint64_t> expected;  // what expectMove gave, in a preview
  Leftover leftover;                      // when Leftover
};

// True when the replace gave the name back as it was, as every file the pairs leave alone does.
// Compared as bytes, which for equality is the same, in one library call where the string's own
// compare goes unit by unit.
bool isUnchanged(const std::u16string& newName, std::u16string_view name) {
  return newName.size() == name.size() &&
         std::memcmp(newName.data(), name.data(), name.size() * sizeof(char16_t)) == 0;
}

void findChange(FolderPass& pass, CompiledPatterns& patterns, bool outputOnly, size_t entry,
                std::u16string_view name, FileChange& change) {
  change.kind = FileChange::Kind::None;
  change.entry = entry;
  change.name = name;
  change.expected.reset();
  change.leftover = readLeftover(name);
  if (change.leftover.found) {
    change.kind = FileChange::Kind::Leftover;
    return;
  }
  for (CompiledPair& pair : patterns.pairs) {
    change.pair = &pair;
    // No name on disk is longer than the cap, so a longer one is never built whole.
    const regex::ReplaceStatus status = regex::replaceAll(pair.input, *pair.output, name, change.newName,
                                                          kLongestNameUnits, pair.stepBudget);
    if (status == regex::ReplaceStatus::Timeout) {
      // Cut short by the stop, not by its budget: nothing to say of the file.
      if (stopRequested()) return;
      change.kind = FileChange::Kind::Timeout;
      change.budgetCut = noteTimeout(pair);
      return;
    }
    pair.timeoutsInARow = 0;
    if (status == regex::ReplaceStatus::EngineFault) {
      change.kind = FileChange::Kind::Fault;
      return;
    }
    change.cut = status == regex::ReplaceStatus::TooLong;
    if (!change.cut && isUnchanged(change.newName, name)) continue;

    change.kind = FileChange::Kind::Renamed;
    change.fits = fitNewName(change.newName, change.cut);
    if (outputOnly && change.fits && pass.namesLoaded)
      change.expected = expectMove(pass.names, change.newName);
    return;
  }
}

void finishChange(FolderPass& pass, bool outputOnly, const FileChange& change) {
  const std::u16string_view name = change.name;
  switch (change.kind) {
    case FileChange::Kind::None:
      return;
    case FileChange::Kind::Leftover:
      writeLine(u"Left by a stopped run: " + shownPath(pass, name) +
                (change.leftover.shortened ? u"; its own name begins with " : u"; its own name is ") +
                shown(change.leftover.oldName));
      return;
    case FileChange::Kind::Timeout:
      writeLine(change.pair->label + u" took too long on " + shownPath(pass, name) +
                u"; the file is left alone");
      if (change.budgetCut) writeLine(smallerBudgetLine(*change.pair));
      return;
    case FileChange::Kind::Fault:
      writeLine(change.pair->label + u" failed on " + shownPath(pass, name) +
                u" with a fault of the regex engine; the file is left alone");
      return;
    case FileChange::Kind::Renamed:
      break;
  }
  const std::u16string& newName = change.newName;
  // A cut name is known only in part, and its "..." is no part of it: that it is too long is
  // all there is to say.
  const char16_t* problem = change.cut ? nullptr : newNameProblem(newName);
  writeLine({{pass.shownPrefix},
             {.text = name, .isName = true},
             {change.pair->lineMiddle},
             {.text = newName, .isName = true}});
  const bool previewSkips = problem == nullptr && change.fits && outputOnly &&
                            !previewMove(pass, change.entry, name, newName, change.expected);
  if (problem != nullptr) {
    writeLine(u"Not renamed: " + shownPath(pass, name) + u": the new name " + problem);
  } else if (!change.fits) {
    // The line a move to that name would give, written by the preview as well.
    writeLine(u"Could not rename " + shownPath(pass, name) + u" to " + shown(newName) + u": " +
              nameTooLongReason());
  } else if (previewSkips) {
    writeLine(kSkippedLine);
  } else if (!outputOnly) {
    moveFile(pass, name, newName);
  }
}

// A preview finishes each file this many files after it was found: a lookup in a big folder
// waits on its slot, an entry and a name, which expectMove fetches one found file apart.
constexpr size_t kPreviewLag = 3;

// Kept from file to file and folder to folder, so that the pass allocates nothing per file once
// they have grown.
struct PassBuffers {
  FileChange changes[kPreviewLag + 1];
};

// The files of one folder, each found and finished. A preview looks a few files ahead: the slot,
// entry and name a file's new name needs are fetched while the files before it are finished, so
// that the waits for memory in a big folder overlap useful work. A real run finishes each file
// before the next is looked at, so that no move is made after a stop was asked for.
void passOverFiles(FolderPass& pass, CompiledPatterns& patterns, bool outputOnly, PassBuffers& buffers) {
  // The changes in a ring, walked by pointers, which a real run never moves on: a change reached
  // by an index into the ring cost instructions at each of its fields, on every file.
  FileChange* const first = std::begin(buffers.changes);
  FileChange* const last = std::end(buffers.changes) - 1;
  const auto after = [&](FileChange* change) { return change == last ? first : change + 1; };
  FileChange* next = first;    // where the next file's change is found
  FileChange* oldest = first;  // the change finished next
  size_t pending = 0;          // changes found and not finished
  for (size_t entry = 0; entry < pass.folder.entryCount && !stopRequested(); ++entry) {
    const ListedEntry& listed = pass.listing.entries[pass.folder.firstEntry + entry];
    if (listed.kind != EntryKind::File) continue;
    flushConsoleWhenDue();
    findChange(pass, patterns, outputOnly, entry, entryName(pass.listing, listed), *next);
    if (!outputOnly) {
      finishChange(pass, outputOnly, *next);
      continue;
    }
    next = after(next);
    if (++pending > kPreviewLag) {
      finishChange(pass, outputOnly, *oldest);
      oldest = after(oldest);
      --pending;
    }
  }
  for (; pending > 0; --pending, oldest = after(oldest)) finishChange(pass, outputOnly, *oldest);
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
  CompiledPatterns patterns = compilePatterns(settings.patterns);
  if (!patterns.allValid) return RenameOutcome::InvalidPattern;

  flushConsole();  // the listing of a large tree takes a while
  const Listing listing = listFolderTree(root.path, settings.includeSubdirectories);
  for (const ListingFailure& failure : listing.failures) {
    writeLine(u"Could not list folder " + shown(failure.folder) + u": " + failure.reason);
  }

  PassBuffers buffers;
  for (const ListedFolder& folder : listing.folders) {
    if (stopRequested()) break;
    FolderPass pass{.listing = listing, .folder = folder, .shownPrefix = shown(joinPath(folder.path, u""))};
    passOverFiles(pass, patterns, settings.outputOnly, buffers);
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
