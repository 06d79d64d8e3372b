#include "tolbrisk/rename/rename.h"

#include "case_only_move.h"
#include "compiled_patterns.h"
#include "extended_output.h"
#include "file_order.h"
#include "folder_names.h"
#include "folder_order.h"
#include "letter_case_probe.h"
#include "new_name_check.h"
#include "parallel_pass.h"
#include "skipped_line.h"
#include "stopped_run_leftovers.h"
#include "tolbrisk/platform/console.h"
#include "tolbrisk/platform/filesystem.h"
#include "tolbrisk/platform/process_info.h"
#include "tolbrisk/platform/stop_request.h"
#include "tolbrisk/rename/file_move.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tolbrisk {
namespace {

// One listed folder as the pass meets it. The letter-case probe and the preview's names cost
// something, so they are made only once a file of the folder needs them.
struct FolderPass {
  const Listing& listing;
  const ListedFolder& folder;
  std::uint32_t index;         // of the folder in the listing
  FolderChain& chain;          // the folders held above it
  std::u16string shownPrefix;  // the folder's path with its separator, as shown before a name
  bool probed = false;
  bool ignoresCase = false;
  bool namesLoaded = false;
  FolderNames names{};
  MoveFolder moveFolder{};  // held before a real run's first file, a preview's first probe
  bool held = false;
  std::u16string_view folderName;    // the last part of its path, for extended outputs
  std::int64_t* counters = nullptr;  // per pair: the files of the folder its input matched so far
  RenameTally& tally;
  EntryKind renaming = EntryKind::File;  // the kind of entry the pass is at
  bool outputOnly = false;
  FolderLeftovers leftovers{};  // what a stopped run left in the folder
};

// Holds the folder from its parent's handle, as the listing found it; where it is not that
// folder any more, one line says so and nothing in it may be touched.
bool holdFolder(FolderPass& pass) {
  if (pass.held) return true;
  const FolderHold hold = holdListedFolder(pass.chain, pass.listing, pass.index, pass.moveFolder);
  const std::u16string& lost = pass.listing.folders[hold.folder].path;
  if (hold.status == HoldStatus::Changed) {
    writeLine(u"Skipped folder " + shownName(lost) + u": it changed during the run");
  } else if (hold.status == HoldStatus::Failed) {
    writeLine(u"Could not open folder " + shownName(lost) + u": " + hold.reason);
  }
  pass.held = hold.status == HoldStatus::Held;
  return pass.held;
}

// What the volume said when the folder was listed, where it did: a preview of a tree of small
// folders then opens none of them again. Else the folder is probed, where it can be held.
bool ignoresLetterCase(FolderPass& pass) {
  if (!pass.probed) {
    const std::optional<bool> listed = pass.folder.ignoresLetterCase;
    pass.ignoresCase = listed ? *listed
                              : holdFolder(pass) && probeIgnoresLetterCase(pass.moveFolder, pass.listing,
                                                                           pass.folder, !pass.outputOnly);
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

bool holdsListedEntry(const void* context, std::u16string_view name) {
  return isListed(*static_cast<const FolderPass*>(context), name);
}

void moveFile(FolderPass& pass, std::u16string_view name, std::u16string_view newName) {
  const MoveFolder& folder = pass.moveFolder;
  const bool caseOnly = isCaseOnlyChange(pass, name, newName);
  switch (moveAndReport(folder, pass.shownPrefix, name, newName, caseOnly, {holdsListedEntry, &pass})) {
    case MoveEnd::Moved:
      ++pass.tally.renamed;
      break;
    case MoveEnd::TargetExists:
      ++pass.tally.skipped;
      break;
    case MoveEnd::Failed:
      ++pass.tally.failed;
      break;
  }
}

// What a real run would meet, played against the folder's names instead of the disk: true
// when the move would be made.
bool previewMove(FolderPass& pass, size_t entry, std::u16string_view name, std::u16string_view newName,
                 std::optional<std::uint64_t> expected) {
  if (!pass.namesLoaded) {
    loadFolderNames(pass.names, pass.listing, pass.folder, ignoresLetterCase(pass));
    if (pass.leftovers.any) playLeftovers(pass.names, pass.leftovers);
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
  enum class Kind { None, Timeout, Fault, MissingFact, Renamed };
  Kind kind = Kind::None;
  size_t entry = 0;
  std::u16string_view name;
  const CompiledPair* pair = nullptr;  // the pair that gave the outcome
  bool budgetCut = false;              // when Timeout: this one made the pair's budget smaller
  std::u16string newName;              // when Renamed; a buffer kept from file to file
  bool cut = false;                    // newName is only its start: too long to build whole
  bool fits = true;
  std::optional<std::uint64_t> expected;  // what expectMove gave, in a preview
  std::u16string missingFact;             // when MissingFact: why an extended output cannot be made
};

// True when the replace gave the name back as it was, as every file the pairs leave alone does.
// Compared as bytes, which for equality is the same, in one library call where the string's own
// compare goes unit by unit.
bool isUnchanged(const std::u16string& newName, std::u16string_view name) {
  return newName.size() == name.size() &&
         std::memcmp(newName.data(), name.data(), name.size() * sizeof(char16_t)) == 0;
}

// An extended output of a pair, with the file's facts; the pair's counter moves on at a match,
// whatever then becomes of the file.
regex::ReplaceStatus replaceWithForms(FolderPass& pass, size_t pairIndex, const CompiledPair& pair,
                                      std::u16string_view name, FileChange& change) {
  FileFacts facts{.folderPath = pass.folder.path,
                  .folderName = pass.folderName,
                  .name = name,
                  .counterIndex = pass.counters[pairIndex],
                  .stat = std::nullopt};
  ExtendedReplace replace =
      replaceExtended(pair.input, *pair.extended, facts, change.newName, kLongestNameUnits);
  if (replace.matched) ++pass.counters[pairIndex];
  if (!replace.missingFact.empty()) {
    change.kind = FileChange::Kind::MissingFact;
    change.missingFact = std::move(replace.missingFact);
  }
  return replace.status;
}

void findChange(FolderPass& pass, CompiledPatterns& patterns, bool outputOnly, size_t entry,
                std::u16string_view name, FileChange& change) {
  change.kind = FileChange::Kind::None;
  change.entry = entry;
  change.name = name;
  change.expected.reset();
  // What a stopped run left was settled before the folder's files, and stays out of the pass.
  if (pass.leftovers.any && passesOver(pass.leftovers, static_cast<std::uint32_t>(entry), name)) return;
  for (size_t pairIndex = 0; pairIndex < patterns.pairs.size(); ++pairIndex) {
    CompiledPair& pair = patterns.pairs[pairIndex];
    change.pair = &pair;
    // No name on disk is longer than the cap, so a longer one is never built whole.
    const regex::ReplaceStatus status =
        pair.extended ? replaceWithForms(pass, pairIndex, pair, name, change)
                      : regex::replaceAll(pair.input, *pair.output, name, change.newName, kLongestNameUnits,
                                          pair.stepBudget);
    if (change.kind == FileChange::Kind::MissingFact) return;
    if (status == regex::ReplaceStatus::Timeout) {
      // Cut short by the stop, not by its budget: nothing to say of the file.
      if (stopRequested()) return;
      change.kind = FileChange::Kind::Timeout;
      // The forms of -x search through the engine's whole budget, so only a plain pair's is cut.
      change.budgetCut = !pair.extended && noteTimeout(pair);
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

const char16_t* leftAlone(const FolderPass& pass) {
  return pass.renaming == EntryKind::Folder ? u"; the folder is left alone" : u"; the file is left alone";
}

void finishChange(FolderPass& pass, bool outputOnly, const FileChange& change) {
  const std::u16string_view name = change.name;
  switch (change.kind) {
    case FileChange::Kind::None:
      return;
    case FileChange::Kind::Timeout:
      writeLine(change.pair->label + u" took too long on " + shownPath(pass, name) + leftAlone(pass));
      if (change.budgetCut) writeLine(smallerBudgetLine(*change.pair));
      ++pass.tally.notRenamed;
      return;
    case FileChange::Kind::Fault:
      writeLine(change.pair->label + u" failed on " + shownPath(pass, name) +
                u" with a fault of the regex engine" + leftAlone(pass));
      ++pass.tally.notRenamed;
      return;
    case FileChange::Kind::MissingFact:
      writeLine(u"Not renamed: " + shownPath(pass, name) + u": " + change.missingFact);
      ++pass.tally.notRenamed;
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
    ++pass.tally.notRenamed;
  } else if (!change.fits) {
    // The line a move to that name would give, written by the preview as well.
    writeLine(u"Could not rename " + shownPath(pass, name) + u" to " + shownName(newName) + u": " +
              nameTooLongReason());
    ++pass.tally.failed;
  } else if (previewSkips) {
    writeLine(kSkippedLine);
    ++pass.tally.skipped;
  } else if (!outputOnly) {
    moveFile(pass, name, newName);
  } else {
    ++pass.tally.renamed;
  }
}

// A preview finishes each file this many files after it was found: a lookup in a big folder
// waits on its slot, an entry and a name, which expectMove fetches one found file apart.
constexpr size_t kPreviewLag = 3;

// Kept from file to file and folder to folder, so that the pass allocates nothing per file once
// they have grown.
struct PassBuffers {
  FileChange changes[kPreviewLag + 1];
  FileOrderBuffers order;
  std::vector<std::int64_t> counters;
};

// The entries of one folder of the kind the pass is at, each found and finished; an order, where
// given, holds files only. A preview looks a few files ahead: the slot, entry and name a file's
// new name needs are fetched while the files before it are finished, so that the waits for
// memory in a big folder overlap useful work. A real run finishes each file before the next is
// looked at, so that no move is made after a stop was asked for.
void passOverFiles(FolderPass& pass, CompiledPatterns& patterns, bool outputOnly,
                   const FileOrderBuffers* order, PassBuffers& buffers) {
  // The changes in a ring, walked by pointers, which a real run never moves on: a change reached
  // by an index into the ring cost instructions at each of its fields, on every file.
  FileChange* const first = std::begin(buffers.changes);
  FileChange* const last = std::end(buffers.changes) - 1;
  const auto after = [&](FileChange* change) { return change == last ? first : change + 1; };
  FileChange* next = first;    // where the next file's change is found
  FileChange* oldest = first;  // the change finished next
  size_t pending = 0;          // changes found and not finished
  const size_t count = order != nullptr ? order->files.size() : pass.folder.entryCount;
  for (size_t at = 0; at < count && !stopRequested(); ++at) {
    // An order holds files only, and their names in that order.
    const size_t entry = order != nullptr ? order->files[at] : at;
    std::u16string_view name;
    if (order != nullptr) {
      name = orderedName(*order, at);
    } else {
      const ListedEntry& listed = pass.listing.entries[pass.folder.firstEntry + entry];
      if (listed.kind != pass.renaming) continue;
      name = entryName(pass.listing, listed);
    }
    flushConsoleWhenDue();
    findChange(pass, patterns, outputOnly, entry, name, *next);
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

// A folder's files, then its folders, as the run asked. Its folders are renamed relative to its
// handle, after everything below them (folderOrder); holding this folder has closed the chain's
// handles below it, so that no handle or listed name of a folder renamed here is used again.
void passOverEntries(FolderPass& pass, CompiledPatterns& patterns, const RunSettings& settings,
                     const FileOrderBuffers* order, PassBuffers& buffers) {
  if (settings.renamedEntries != RenamedEntries::Folders) {
    pass.renaming = EntryKind::File;
    passOverFiles(pass, patterns, settings.outputOnly, order, buffers);
  }
  if (settings.renamedEntries != RenamedEntries::Files && !stopRequested()) {
    pass.renaming = EntryKind::Folder;
    passOverFiles(pass, patterns, settings.outputOnly, nullptr, buffers);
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

// The last part of a folder's path; on Windows a drive's root keeps its "C:".
std::u16string_view folderNameOf(std::u16string_view path) {
  while (path.size() > 1 && pathSeparators().find(path.back()) != std::u16string_view::npos)
    path.remove_suffix(1);
  const size_t separator = path.find_last_of(pathSeparators());
  return separator == path.npos ? path : path.substr(separator + 1);
}

// What the pass keeps from folder to folder; under -j each worker has its own.
struct FolderWorker {
  CompiledPatterns patterns;
  PassBuffers buffers;
  FolderChain chain;
  RenameTally tally;
};

void addTally(RenameTally& sum, const RenameTally& part) {
  sum.renamed += part.renamed;
  sum.skipped += part.skipped;
  sum.notRenamed += part.notRenamed;
  sum.failed += part.failed;
}

void passListedFolder(const RunSettings& settings, const Listing& listing, const FileOrder& order,
                      std::uint32_t index, FolderWorker& worker) {
  const ListedFolder& folder = listing.folders[index];
  PassBuffers& buffers = worker.buffers;
  buffers.counters.assign(worker.patterns.pairs.size(), 0);
  FolderPass pass{.listing = listing,
                  .folder = folder,
                  .index = index,
                  .chain = worker.chain,
                  .shownPrefix = shownName(joinPath(folder.path, u"")),
                  .folderName = folderNameOf(folder.path),
                  .counters = buffers.counters.data(),
                  .tally = worker.tally,
                  .outputOnly = settings.outputOnly};
  // A real run holds each folder before its first file, so that no line names a move into a
  // folder that is not the one listed; a preview holds one only to probe it.
  flushConsoleWhenDue();  // every line so far names a move finished
  if (!settings.outputOnly && !holdFolder(pass)) return;
  // What a stopped run left is settled first, a preview only reading it.
  if (holdsOwnNames(listing, folder) && holdFolder(pass)) {
    pass.leftovers =
        settleLeftovers(listing, folder, pass.moveFolder, settings.outputOnly, pass.shownPrefix);
  }
  if (order.key != FileOrderKey::Listing && settings.renamedEntries != RenamedEntries::Folders)
    orderFolderFiles(listing, folder, order, buffers.order);
  passOverEntries(pass, worker.patterns, settings,
                  order.key != FileOrderKey::Listing ? &buffers.order : nullptr, buffers);
  endFolderMoves(pass.moveFolder);
}

// Folders taken several at once, each worker with its own copy of the pairs. A pair's budget
// would otherwise hang on which folders a worker happened to take: each folder starts with the
// whole budget, so that the lines are the same on every run.
void passInParallel(const RunSettings& settings, const Listing& listing, const KeptFolders& kept,
                    const FileOrder& order, const CompiledPatterns& patterns, RenameTally& tally) {
  const auto folderCount = static_cast<std::uint32_t>(listing.folders.size());
  const int workerCount = static_cast<int>(
      std::min<std::uint32_t>(static_cast<std::uint32_t>(settings.folderWorkers), folderCount));
  std::vector<FolderWorker> workers(static_cast<size_t>(workerCount));
  for (FolderWorker& worker : workers) {
    worker.patterns = patterns;
    worker.chain.kept = &kept;
  }
  passFoldersInParallel(folderCount, workerCount, [&](int worker, std::uint32_t index) {
    restoreStepBudgets(workers[static_cast<size_t>(worker)].patterns);
    passListedFolder(settings, listing, order, index, workers[static_cast<size_t>(worker)]);
  });
  for (FolderWorker& worker : workers) {
    releaseFolderChain(worker.chain);
    addTally(tally, worker.tally);
  }
}

RenameOutcome passOverFolder(const RunSettings& settings, RenameTally& tally) {
  const FolderLookup root = findFolder(settings.inputFolder);
  if (root.status != FolderStatus::Found) {
    // Quoted, as a space typed before or after the folder is the usual slip.
    writeLine(u"Could not use the folder '" + shownName(settings.inputFolder) + u"': " +
              folderProblem(root));
    return RenameOutcome::NoFolder;
  }
  writeLine(u"Progressing " + shownName(settings.inputFolder));
  CompiledPatterns patterns = compilePatterns(settings.patterns, settings.extendedOutput);
  // Counted files are numbered in name order where no order is asked for, so that the numbers
  // do not hang on the order a machine lists them in.
  FileOrder order = settings.fileOrder;
  if (order.key == FileOrderKey::Listing && patterns.holdsCounter) order.key = FileOrderKey::Name;
  if (!patterns.allValid) return RenameOutcome::InvalidPattern;

  flushConsole();  // the listing of a large tree takes a while
  // Folders renamed (-d) are taken one at a time, deepest first: a worker renaming a folder
  // while another works inside it would write lines that name paths gone by then.
  const bool folders = settings.renamedEntries != RenamedEntries::Files;
  const bool parallel = settings.folderWorkers > 1 && !folders;
  if (parallel) allowMostOpenHandles();
  // The pass takes the folders the listing still had open, rather than opening them again. Not
  // where folders are renamed: then, as without them, no handle of a folder or of one below it is
  // open while it is renamed.
  KeptFolders kept{.folders = {}, .caseUnknownOnly = settings.outputOnly};
  KeptFolders* const keep = folders ? nullptr : &kept;
  const Listing listing = parallel && settings.includeSubdirectories
                              ? listFolderTreeInParallel(root.path, true, settings.folderWorkers, keep)
                              : listFolderTree(root.path, settings.includeSubdirectories, keep);
  for (const ListingFailure& failure : listing.failures) {
    writeLine(u"Could not list folder " + shownName(failure.folder) + u": " + failure.reason);
    flushConsoleWhenDue();
  }

  if (parallel && listing.folders.size() > 1) {
    passInParallel(settings, listing, kept, order, patterns, tally);
  } else {
    FolderWorker worker;
    worker.patterns = std::move(patterns);
    worker.chain.kept = &kept;
    for (const std::uint32_t index : folderOrder(listing, folders && settings.includeSubdirectories)) {
      if (stopRequested()) break;
      passListedFolder(settings, listing, order, index, worker);
    }
    releaseFolderChain(worker.chain);
    addTally(tally, worker.tally);
  }
  releaseKeptFolders(kept);
  return RenameOutcome::Completed;
}

}  // namespace

RenameOutcome renameFiles(const RunSettings& settings, RenameTally& tally) {
  catchStopRequests();
  regex::watchStopFlag(&stopRequestFlag());
  const RenameOutcome outcome = passOverFolder(settings, tally);
  releaseStopRequests();
  if (!stopRequested()) return outcome;
  writeLine(u"Stopped by " + stopRequestName() + u" before the rest of the files");
  return RenameOutcome::Stopped;
}

}  // namespace tolbrisk
