#include "tolbrisk/rename/rename.h"

#include "case_only_move.h"
#include "compiled_patterns.h"
#include "folder_names.h"
#include "letter_case_probe.h"
#include "names_may_alias.h"
#include "new_name_check.h"
#include "tolbrisk/platform/console.h"
#include "tolbrisk/platform/decimal_text.h"
#include "tolbrisk/platform/filesystem.h"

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
  std::u16string prefix;  // the folder's path with its separator, ready for a name
  bool probed = false;
  bool ignoresCase = false;
  bool namesLoaded = false;
  FolderNames names{};
  MoveFolder moveFolder{};  // opened at the folder's first move
};

bool ignoresLetterCase(FolderPass& pass) {
  if (!pass.probed) {
    pass.ignoresCase = probeIgnoresLetterCase(pass.listing, pass.folder);
    pass.probed = true;
  }
  return pass.ignoresCase;
}

// A change of letter case alone, which on a folder that ignores case leads to the file itself.
bool isCaseOnlyChange(FolderPass& pass, std::u16string_view name, std::u16string_view newName) {
  return name.size() == newName.size() &&
         changeLetterCase(name, LetterCase::Upper) == changeLetterCase(newName, LetterCase::Upper) &&
         ignoresLetterCase(pass);
}

void reportMove(const FolderPass& pass, std::u16string_view fullPath, std::u16string_view name,
                std::u16string_view newName, const TwoStepMove& move) {
  switch (move.result.status) {
    case MoveStatus::Moved:
      break;
    case MoveStatus::TargetExists:
      writeLine(u"Skipped file: target already exists");
      break;
    case MoveStatus::Failed:
      writeLine(u"Could not rename " + shown(fullPath) + u" to " + shown(newName) + u": " +
                move.result.reason);
      break;
  }
  if (!move.strandedName.empty()) {
    writeLine(u"Could not rename " + shown(joinPath(pass.folder.path, move.strandedName)) + u" back to " +
              shown(name) + u": " + move.strandedReason);
  }
}

void moveFile(FolderPass& pass, std::u16string_view fullPath, std::u16string_view name,
              std::u16string_view newName) {
  const std::u16string& folderPath = pass.folder.path;
  if (pass.moveFolder.path.empty()) pass.moveFolder = openMoveFolder(folderPath);
  TwoStepMove move;
  if (isCaseOnlyChange(pass, name, newName)) {
    move = moveThroughTemporaryName(pass.moveFolder, name, newName);
  } else {
    move.result = moveEntry(pass.moveFolder, name, newName);
    // A target that is the file itself under another name, on a folder the probe could not
    // tell apart (a volume that ignores case in ways the probe did not meet). Only names that
    // could alias are worth the test: a skip should cost no more than the refused move.
    if (move.result.status == MoveStatus::TargetExists && namesMayAlias(name, newName) &&
        isSameEntry(folderPath, name, newName)) {
      move = moveThroughTemporaryName(pass.moveFolder, name, newName);
    }
  }
  reportMove(pass, fullPath, name, newName, move);
}

// What a real run would meet, played against the folder's names instead of the disk: true
// when the move would be made.
bool previewMove(FolderPass& pass, size_t entry, std::u16string_view name, std::u16string_view newName) {
  if (!pass.namesLoaded) {
    loadFolderNames(pass.names, pass.listing, pass.folder, ignoresLetterCase(pass));
    pass.namesLoaded = true;
  }
  // A change of letter case alone, where case is ignored, keeps the name the folder knows.
  if (isCaseOnlyChange(pass, name, newName)) return true;
  // Two texts that spell the same bytes are one name on disk.
  const std::optional<std::u16string> stored = storedFormIfOther(newName);
  return takeName(pass.names, entry, stored ? *stored : newName);
}

void renameFile(FolderPass& pass, const CompiledPatterns& patterns, bool outputOnly, size_t entry,
                std::u16string_view name, std::u16string& newName, std::u16string& fullPath,
                std::u16string& line) {
  fullPath.assign(pass.prefix).append(name);
  for (const CompiledPair& pair : patterns.pairs) {
    // No name on disk is longer than the cap, so a longer one is never built whole.
    const regex::ReplaceStatus status =
        regex::replaceAll(pair.input, *pair.output, name, newName, kLongestNameUnits);
    if (status == regex::ReplaceStatus::Timeout) {
      writeLine(u"RegEx " + decimalText(pair.number + 1) + u" took too long on " + shown(fullPath) +
                u"; the file is left alone");
      return;
    }
    if (status == regex::ReplaceStatus::EngineFault) {
      writeLine(u"RegEx " + decimalText(pair.number + 1) + u" failed on " + shown(fullPath) +
                u" with a fault of the regex engine; the file is left alone");
      return;
    }
    const bool cut = status == regex::ReplaceStatus::TooLong;
    if (!cut && newName == name) continue;

    const bool fits = fitNewName(newName, cut);
    // A preview's slots are fetched now and its outcome decided once the line is written, so
    // that the wait for memory overlaps the writing.
    if (outputOnly && fits && pass.namesLoaded) expectMove(pass.names, entry, newName);
    // A cut name is known only in part, and its "..." is no part of it: that it is too long is
    // all there is to say.
    const char16_t* problem = cut ? nullptr : newNameProblem(newName);
    line.clear();
    appendShownName(line, fullPath);
    line.append(u" > RegEx ").append(decimalText(pair.number + 1)).append(u" > ");
    appendShownName(line, newName);
    writeLine(line);
    const bool previewSkips =
        problem == nullptr && fits && outputOnly && !previewMove(pass, entry, name, newName);
    if (problem != nullptr) {
      writeLine(u"Not renamed: " + shown(fullPath) + u": the new name " + problem);
    } else if (!fits) {
      // The line a move to that name would give, written by the preview as well.
      writeLine(u"Could not rename " + shown(fullPath) + u" to " + shown(newName) + u": " +
                nameTooLongReason());
    } else if (previewSkips) {
      writeLine(u"Skipped file: target already exists");
    } else if (!outputOnly) {
      moveFile(pass, fullPath, name, newName);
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

}  // namespace

RenameOutcome renameFiles(const RunSettings& settings) {
  const FolderLookup root = findFolder(settings.inputFolder);
  if (root.status != FolderStatus::Found) {
    // Quoted, as a space typed before or after the folder is the usual slip.
    writeLine(u"Could not use the folder '" + shown(settings.inputFolder) + u"': " + folderProblem(root));
    return RenameOutcome::NoFolder;
  }
  writeLine(u"Progressing " + shown(settings.inputFolder));
  const CompiledPatterns patterns = compilePatterns(settings.patterns);
  if (!patterns.allValid) return RenameOutcome::InvalidPattern;

  const Listing listing = listFolderTree(root.path, settings.includeSubdirectories);
  for (const ListingFailure& failure : listing.failures) {
    writeLine(u"Could not list folder " + shown(failure.folder) + u": " + failure.reason);
  }

  // Reused for every file, so that the pass allocates nothing per file once they have grown.
  std::u16string newName;
  std::u16string fullPath;
  std::u16string line;
  for (const ListedFolder& folder : listing.folders) {
    FolderPass pass{.listing = listing, .folder = folder, .prefix = joinPath(folder.path, u"")};
    for (size_t entry = 0; entry < folder.entryCount; ++entry) {
      const ListedEntry& listed = listing.entries[folder.firstEntry + entry];
      if (listed.kind != EntryKind::File) continue;
      renameFile(pass, patterns, settings.outputOnly, entry, entryName(listing, listed), newName, fullPath,
                 line);
    }
    closeMoveFolder(pass.moveFolder);
  }
  return RenameOutcome::Completed;
}

}  // namespace tolbrisk
