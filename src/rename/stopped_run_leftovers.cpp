#include "stopped_run_leftovers.h"

#include <algorithm>
#include <optional>

#include "case_only_move.h"
#include "tolbrisk/platform/console.h"
#include "tolbrisk/platform/move_record.h"

namespace tolbrisk {
namespace {

constexpr std::u16string_view kStart = u".tolbrisk-";
// Seconds a claim's time may lie before its record's, as volumes keep times coarsely (FAT's
// steps are two seconds).
constexpr std::int64_t kTimeSlack = 3;
// Enough for a record's start and an intent of three names of the longest.
constexpr std::size_t kRecordBytes = 4096;

// name is kStart, `groups` runs of digits joined by '-', then end.
bool hasShape(std::u16string_view name, int groups, std::u16string_view end) {
  if (!name.starts_with(kStart) || !name.ends_with(end)) return false;
  const std::u16string_view middle = name.substr(kStart.size(), name.size() - kStart.size() - end.size());
  int seen = 0;
  bool inDigits = false;
  for (const char16_t c : middle) {
    if (c >= u'0' && c <= u'9') {
      if (!inDigits) ++seen;
      inDigits = true;
    } else if (c == u'-' && inDigits) {
      inDigits = false;
    } else {
      return false;
    }
  }
  return inDigits && seen == groups;
}

bool isAsideName(std::u16string_view name) {
  return hasShape(name, 2, u".removing");
}

bool isProbeName(std::u16string_view name) {
  return hasShape(name, 1, u".case-probe");
}

// One folder's settling: what it knows, and the lines it writes.
struct Settling {
  const Listing& listing;
  const ListedFolder& folder;
  const MoveFolder& held;
  bool preview;
  std::u16string_view shownPrefix;
  FolderLeftovers& result;
  std::vector<std::u16string> handled;  // names of ours settled with a record

  std::u16string_view nameOf(std::uint32_t entry) const {
    return entryName(listing, listing.entries[folder.firstEntry + entry]);
  }

  std::optional<std::uint32_t> entryOf(std::u16string_view name) const {
    for (std::uint32_t entry = 0; entry < folder.entryCount; ++entry) {
      if (nameOf(entry) == name) return entry;
    }
    return std::nullopt;
  }

  void vacate(std::u16string_view name) {
    if (const std::optional<std::uint32_t> entry = entryOf(name)) result.vacated.push_back(*entry);
  }

  void rename(std::u16string_view name, std::u16string_view newName) {
    if (const std::optional<std::uint32_t> entry = entryOf(name)) {
      result.named.push_back({*entry, std::u16string(newName)});
    }
  }

  bool isHandled(std::u16string_view name) const {
    return std::find(handled.begin(), handled.end(), name) != handled.end();
  }

  std::u16string path(std::u16string_view name) const {
    std::u16string text(shownPrefix);
    appendShownName(text, name);
    return text;
  }

  void finished(std::u16string_view from, std::u16string_view to) const {
    writeLine(u"Finished the rename a stopped run began: " + path(from) + u" to " + shownName(to));
  }

  void removed(std::u16string_view name, std::u16string_view note = {}) const {
    writeLine(u"Removed what a stopped run left: " + path(name) + std::u16string(note));
  }

  void kept(std::u16string_view name, std::u16string_view why) const {
    writeLine(u"Left by a stopped run: " + path(name) + u"; " + std::u16string(why) +
              u", so it is left as it is");
  }

  void failed(std::u16string_view name, std::u16string_view reason) const {
    writeLine(u"Could not settle what a stopped run left: " + path(name) + u": " + std::u16string(reason));
  }

  // Removes a name of ours; true when it is gone (a preview: would be).
  bool remove(std::u16string_view name) {
    if (!preview) {
      if (const std::optional<std::u16string> reason = removeEntry(held, name)) {
        failed(name, *reason);
        return false;
      }
    }
    vacate(name);
    return true;
  }

  // A claim: to, an empty file made after the record, beside the file still under from.
  bool settleClaim(const MoveIntent& intent) {
    const EntryFacts from = entryFacts(held, intent.from);
    const EntryFacts to = entryFacts(held, intent.to);
    if (!from.exists || !to.exists || !to.isFile || to.size != 0 ||
        to.modified < intent.time - kTimeSlack || isSameFile(from, to)) {
      return false;  // claimed nothing, or the rename was made
    }
    if (readLeftover(intent.to).found) {
      // The first step of a case-only rename: the file keeps its name, and the pass renames it.
      handled.push_back(intent.to);
      if (remove(intent.to)) removed(intent.to);
      return true;
    }
    if (!preview) {
      const MoveResult move = moveOverClaim(held, intent.from, intent.to);
      if (move.status != MoveStatus::Moved) {
        failed(intent.to, move.reason);
        return true;
      }
    }
    // A file under a moving name, which the volume would not link, on its way onto its claim.
    if (readLeftover(intent.from).found || readMovingName(intent.from).found)
      handled.push_back(intent.from);
    vacate(intent.from);
    finished(intent.from, intent.to);
    return true;
  }

  // A link: to linked to from, and from perhaps renamed aside already.
  bool settleLink(const MoveIntent& intent) {
    const EntryFacts to = entryFacts(held, intent.to);
    if (!intent.aside.empty()) {
      handled.push_back(intent.aside);
      const EntryFacts aside = entryFacts(held, intent.aside);
      if (aside.exists && isSameFile(aside, to)) {
        if (remove(intent.aside)) finished(intent.from, intent.to);
        return true;
      }
      if (aside.exists) return putBack(intent.aside, intent.from);
    }
    const EntryFacts from = entryFacts(held, intent.from);
    if (!isSameFile(from, to) || from.links < 2) return false;
    if (!preview) {
      const MoveResult move = finishLinkedMove(held, intent.from, intent.to);
      if (move.status == MoveStatus::Failed) {
        failed(intent.from, move.reason);
        return true;
      }
    }
    vacate(intent.from);
    finished(intent.from, intent.to);
    return true;
  }

  // What arrived aside is not the moved file: another program's, saved under the old name in
  // that instant. It goes back there, unless that name is taken again.
  bool putBack(std::u16string_view aside, std::u16string_view own) {
    const bool taken = entryFacts(held, own).exists;
    MoveResult move{taken ? MoveStatus::TargetExists : MoveStatus::Moved, {}};
    if (!preview && !taken) move = moveEntry(held, aside, own);
    if (move.status == MoveStatus::TargetExists) {
      kept(aside, u"its own name " + shownName(own) + u" is taken");
    } else if (move.status == MoveStatus::Failed) {
      failed(aside, move.reason);
    } else {
      writeLine(u"Put back what a stopped run had moved aside: " + path(aside) + u" to " + shownName(own));
      rename(aside, own);
    }
    return true;
  }

  void settleRecord(std::u16string_view name, const std::optional<MoveRecord>& record) {
    bool said = false;
    if (record) {
      const MoveIntent& intent = record->intent;
      if (intent.step == MoveStep::Claim) said = settleClaim(intent);
      if (intent.step == MoveStep::Link) said = settleLink(intent);
    }
    if (remove(name) && !said) removed(name);
  }

  // Between the two steps of a case-only rename: the file goes on to the name it holds.
  void settleTemporary(std::u16string_view name) {
    if (isHandled(name) || !entryFacts(held, name).exists) return;
    const Leftover leftover = readLeftover(name);
    if (leftover.shortened) {
      kept(name, u"its new name begins with " + shownName(leftover.newName));
      return;
    }
    if (entryFacts(held, leftover.newName).exists) {
      kept(name, u"its new name " + shownName(leftover.newName) + u" is taken");
      return;
    }
    if (!preview) {
      const MoveResult move = moveEntry(held, name, leftover.newName);
      if (move.status == MoveStatus::Failed || move.status == MoveStatus::TargetExists) {
        failed(name, move.status == MoveStatus::Failed ? move.reason : u"its new name is taken now");
        return;
      }
    }
    rename(name, leftover.newName);
    finished(name, leftover.newName);
  }

  // A second name aside with no record to tell whose: removed only where the folder lists
  // another name of its file.
  void settleAside(std::u16string_view name) {
    if (isHandled(name)) return;
    const EntryFacts aside = entryFacts(held, name);
    if (!aside.exists) return;
    if (aside.links >= 2) {
      for (std::uint32_t entry = 0; entry < folder.entryCount; ++entry) {
        const std::u16string_view other = nameOf(entry);
        if (isOwnName(other) || !isSameFile(entryFacts(held, other), aside)) continue;
        if (remove(name)) removed(name, u", a second name of " + shownName(other));
        return;
      }
    }
    kept(name, u"nothing tells which name it had");
  }

  // Between the steps of a move through a moving name: it has the new name too (linked before
  // the stop), the old one (put back there, the new name being taken), or neither, and then goes
  // on to the new name or, where that is taken now, back to the old one. A run still at work
  // is not told apart here (the name says no more than its run's number): no step of it or of
  // this settling replaces a name, and a moving name is removed only where the file has another,
  // so a run that meets its moving name gone says so and loses nothing.
  void settleMoving(std::u16string_view name) {
    if (isHandled(name)) return;
    const EntryFacts moving = entryFacts(held, name);
    if (!moving.exists) return;
    const MovingName names = readMovingName(name);
    if (moving.isFile && moving.links >= 2) {
      if (isSameFile(entryFacts(held, names.to), moving)) {
        if (remove(name)) finished(names.from, names.to);
        return;
      }
      if (isSameFile(entryFacts(held, names.from), moving)) {
        if (remove(name)) removed(name, u", a second name of " + shownName(names.from));
        return;
      }
    }
    // The first step of a case-only rename goes on to the rename's own new name.
    const Leftover temporary = readLeftover(names.to);
    const std::u16string_view to = temporary.found && !temporary.shortened ? temporary.newName : names.to;
    if (entryFacts(held, to).exists) {
      putBack(name, names.from);
      return;
    }
    if (!preview) {
      const MoveResult move = moveEntry(held, name, to);
      if (move.status == MoveStatus::Failed || move.status == MoveStatus::TargetExists) {
        failed(name, move.status == MoveStatus::Failed ? move.reason : u"its new name is taken now");
        return;
      }
    }
    rename(name, to);
    finished(names.from, to);
  }

  void settleProbe(std::u16string_view name) {
    const EntryFacts probe = entryFacts(held, name);
    if (!probe.exists) return;
    if (!probe.isFile || probe.size != 0) {
      kept(name, u"it is not the empty file a probe makes");
    } else if (remove(name)) {
      removed(name);
    }
  }
};

// What a record file holds when its run stopped before the start was written whole.
bool isStartOfRecord(std::string_view bytes) {
  const std::string start = encodeMoveRecordStart({});
  const std::string_view magic = std::string_view(start).substr(0, start.find('\n') + 1);
  return magic.starts_with(bytes.substr(0, magic.size()));
}

}  // namespace

bool isOwnName(std::u16string_view name) {
  return name.starts_with(kStart) && (readLeftover(name).found || isMoveRecordName(name) ||
                                      isAsideName(name) || isProbeName(name) || readMovingName(name).found);
}

bool holdsOwnNames(const Listing& listing, const ListedFolder& folder) {
  for (std::uint32_t entry = 0; entry < folder.entryCount; ++entry) {
    const ListedEntry& listed = listing.entries[folder.firstEntry + entry];
    const std::u16string_view name = entryName(listing, listed);
    // A folder is moved through a moving name as a file is.
    if (listed.kind == EntryKind::File ? isOwnName(name) : readMovingName(name).found) return true;
  }
  return false;
}

FolderLeftovers settleLeftovers(const Listing& listing, const ListedFolder& folder, const MoveFolder& held,
                                bool preview, std::u16string_view shownPrefix) {
  FolderLeftovers result;
  result.any = true;
  Settling settling{listing, folder, held, preview, shownPrefix, result, {}};
  std::vector<std::u16string_view> records, temporaries, asides, probes, movings;
  for (std::uint32_t entry = 0; entry < folder.entryCount; ++entry) {
    const ListedEntry& listed = listing.entries[folder.firstEntry + entry];
    const std::u16string_view name = entryName(listing, listed);
    if (!name.starts_with(kStart)) continue;
    if (readMovingName(name).found) movings.push_back(name);
    if (listed.kind != EntryKind::File) continue;
    if (isMoveRecordName(name)) records.push_back(name);
    if (readLeftover(name).found) temporaries.push_back(name);
    if (isAsideName(name)) asides.push_back(name);
    if (isProbeName(name)) probes.push_back(name);
  }

  // Read first, all of them: where one is a run's still at work, nothing of the folder is touched.
  std::vector<std::optional<MoveRecord>> read;
  std::vector<bool> ours;
  for (const std::u16string_view name : records) {
    const std::optional<std::string> bytes = readSmallFile(held, name, kRecordBytes);
    read.push_back(bytes ? decodeMoveRecord(*bytes) : std::nullopt);
    ours.push_back(read.back() || (bytes && isStartOfRecord(*bytes)));
    if (read.back() && moveRecordWriterMayBeAtWork(read.back()->writer, entryFacts(held, name).modified)) {
      writeLine(u"Left alone: a run still at work keeps a record in " + settling.path(name));
      return result;
    }
  }
  for (size_t i = 0; i < records.size(); ++i) {
    if (ours[i]) {
      settling.settleRecord(records[i], read[i]);
    } else {
      settling.kept(records[i], u"it is no record this program wrote");
    }
  }
  for (const std::u16string_view name : movings) settling.settleMoving(name);
  for (const std::u16string_view name : temporaries) settling.settleTemporary(name);
  for (const std::u16string_view name : asides) settling.settleAside(name);
  for (const std::u16string_view name : probes) settling.settleProbe(name);
  std::sort(result.vacated.begin(), result.vacated.end());
  return result;
}

bool passesOver(const FolderLeftovers& leftovers, std::uint32_t entry, std::u16string_view name) {
  return isOwnName(name) || std::binary_search(leftovers.vacated.begin(), leftovers.vacated.end(), entry);
}

void playLeftovers(FolderNames& names, const FolderLeftovers& leftovers) {
  for (const std::uint32_t entry : leftovers.vacated) vacateEntry(names, entry);
  for (const FolderLeftovers::Named& named : leftovers.named) takeName(names, named.entry, named.name);
}

}  // namespace tolbrisk
