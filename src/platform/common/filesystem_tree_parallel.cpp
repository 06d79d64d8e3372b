#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "common/folder_listing.h"
#include "tolbrisk/platform/filesystem.h"
#include "tolbrisk/platform/stop_request.h"

namespace tolbrisk {
namespace {

// Where a walk met a folder it had handed on: the handed part goes in at that point, after the
// folders and failures its walk had listed by then.
struct Splice {
  std::uint32_t part;
  std::uint32_t folders;
  std::uint32_t failures;
};

// A subtree handed to a walker: its top folder, open, as its parent's walk found it, and the
// listing its walker reads, whose folders are numbered from its top.
struct Part {
  FolderOpen opened;
  PendingFolder top;  // parent and name in the part that handed it
  std::uint32_t handedBy = kNotHanded;
  Listing listing;
  std::vector<Splice> splices;
  // Where it went in the whole: each of its folders' index, and the start of its names.
  std::vector<std::uint32_t> placed;
  std::uint32_t namesBase = 0;
  std::vector<KeptFolder> kept;  // numbered as its listing's folders
};

struct Walkers {
  std::mutex lock;
  std::condition_variable changed;
  // Its addresses stay valid as it grows, but finding one by index is safe only under the lock.
  std::deque<Part> parts;
  std::deque<std::pair<std::uint32_t, Part*>> waiting;
  int busy = 0;
  int count = 0;
  bool includeSubfolders = false;
  KeptFolders* kept = nullptr;  // where folders are kept: what to keep
  std::size_t keptRoom = 0;     // for the folders kept by every part together
  std::size_t keptCount = 0;
};

// Hands the folders the walk would reach last, while fewer parts wait than there are walkers:
// each opened now from its parent's handle, where the chain still holds it, so that it is opened
// once, whoever lists it. The folder the walk takes next stays with it.
void handOn(Walkers& walkers, std::uint32_t from, const Listing& listing, const FolderChain& chain,
            std::vector<PendingFolder>& pending, size_t& considered) {
  considered = std::min(considered, pending.size());
  while (considered + 1 < pending.size()) {
    {
      const std::lock_guard<std::mutex> hold(walkers.lock);
      if (walkers.waiting.size() >= static_cast<size_t>(walkers.count)) return;
    }
    PendingFolder& folder = pending[considered++];
    if (folder.handedTo != kNotHanded) continue;
    std::intptr_t parent = kNoHandle;
    for (size_t at = chain.folders.size(); at-- > 0 && parent == kNoHandle;) {
      if (chain.folders[at] == folder.parent) parent = chain.handles[at];
    }
    if (parent == kNoHandle) continue;
    // A folder that does not open stays with the walk, which names the failure in its place.
    FolderOpen opened = openSubfolder(
        parent, std::u16string_view(listing.names).substr(folder.nameOffset, folder.nameLength),
        folder.path);
    if (opened.handle == kNoHandle) continue;
    const std::lock_guard<std::mutex> hold(walkers.lock);
    folder.handedTo = static_cast<std::uint32_t>(walkers.parts.size());
    Part& part = walkers.parts.emplace_back();
    part.opened = std::move(opened);
    part.top = folder;
    part.handedBy = from;
    walkers.waiting.emplace_back(folder.handedTo, &part);
    walkers.changed.notify_one();
  }
}

// Only this walker touches the part until all have ended.
void listPart(Walkers& walkers, std::uint32_t index, Part& part) {
  size_t considered = 0;
  const SubtreeHandoff handoff{
      [&](const Listing& listing, const FolderChain& chain, std::vector<PendingFolder>& pending) {
        handOn(walkers, index, listing, chain, pending, considered);
      },
      [&](const Listing& listing, const PendingFolder& handed) {
        part.splices.push_back({handed.handedTo, static_cast<std::uint32_t>(listing.folders.size()),
                                static_cast<std::uint32_t>(listing.failures.size())});
      }};
  FolderChain chain;
  if (walkers.kept != nullptr) {
    chain.keep = [&](std::uint32_t folder, std::intptr_t handle) {
      if (!isKeptKind(*walkers.kept, part.listing.folders[folder])) return false;
      const std::lock_guard<std::mutex> hold(walkers.lock);
      if (walkers.keptCount >= walkers.keptRoom) return false;
      ++walkers.keptCount;
      part.kept.push_back({folder, handle});
      return true;
    };
  }
  PendingFolder top{part.top.path, kNoParent, 0, 0};
  walkFolderTree(part.listing, chain, part.opened, std::move(top), walkers.includeSubfolders, &handoff);
  releaseFolderChain(chain);
}

void walk(Walkers& walkers) {
  std::unique_lock<std::mutex> hold(walkers.lock);
  for (;;) {
    walkers.changed.wait(hold, [&] { return !walkers.waiting.empty() || walkers.busy == 0; });
    if (walkers.waiting.empty()) return;
    const auto [index, part] = walkers.waiting.front();
    walkers.waiting.pop_front();
    ++walkers.busy;
    hold.unlock();
    // After a stop nothing more is listed, the top folder aside; a handed folder is closed unread.
    if (stopRequested() && index != 0) {
      closeFolder(part->opened.handle);
    } else {
      listPart(walkers, index, *part);
    }
    hold.lock();
    --walkers.busy;
    walkers.changed.notify_all();
  }
}

// What of a part is in the whole so far.
struct PartCursor {
  std::uint32_t part;
  std::uint32_t folders = 0;
  std::uint32_t failures = 0;
  std::uint32_t splices = 0;
};

// Appends the part's folders and failures up to the given counts, renumbered into the whole.
void appendUpTo(Listing& whole, Walkers& walkers, PartCursor& cursor, std::uint32_t folders,
                std::uint32_t failures) {
  Part& part = walkers.parts[cursor.part];
  for (; cursor.folders < folders; ++cursor.folders) {
    ListedFolder folder = std::move(part.listing.folders[cursor.folders]);
    const auto index = static_cast<std::uint32_t>(whole.folders.size());
    part.placed.push_back(index);
    const auto firstEntry = static_cast<std::uint32_t>(whole.entries.size());
    for (std::uint32_t e = 0; e < folder.entryCount; ++e) {
      ListedEntry entry = part.listing.entries[folder.firstEntry + e];
      entry.folder = index;
      entry.nameOffset += part.namesBase;
      whole.entries.push_back(entry);
    }
    folder.firstEntry = firstEntry;
    if (folder.parent != kNoParent) {
      folder.parent = part.placed[folder.parent];
      folder.nameOffset += part.namesBase;
    } else if (part.handedBy != kNotHanded) {
      // The part's top folder, an entry of a folder the handing part listed before it.
      const Part& by = walkers.parts[part.handedBy];
      folder.parent = by.placed[part.top.parent];
      folder.nameOffset = by.namesBase + part.top.nameOffset;
      folder.nameLength = part.top.nameLength;
    }
    whole.folders.push_back(std::move(folder));
  }
  for (; cursor.failures < failures; ++cursor.failures)
    whole.failures.push_back(std::move(part.listing.failures[cursor.failures]));
}

// The parts joined in the order one walk meets their folders: each handed part where its walk
// met it, with a stack of the parts open, whatever their depth.
Listing join(Walkers& walkers) {
  Listing whole;
  size_t names = 0, entries = 0, folders = 0, failures = 0;
  for (const Part& part : walkers.parts) {
    names += part.listing.names.size();
    entries += part.listing.entries.size();
    folders += part.listing.folders.size();
    failures += part.listing.failures.size();
  }
  whole.names.reserve(names);
  whole.entries.reserve(entries);
  whole.folders.reserve(folders);
  whole.failures.reserve(failures);
  std::vector<PartCursor> open;
  const auto enter = [&](std::uint32_t index) {
    Part& part = walkers.parts[index];
    part.namesBase = static_cast<std::uint32_t>(whole.names.size());
    part.placed.reserve(part.listing.folders.size());
    whole.names += part.listing.names;
    open.push_back({index});
  };
  enter(0);
  while (!open.empty()) {
    PartCursor& cursor = open.back();
    Part& part = walkers.parts[cursor.part];
    if (cursor.splices < part.splices.size()) {
      const Splice splice = part.splices[cursor.splices++];
      appendUpTo(whole, walkers, cursor, splice.folders, splice.failures);
      enter(splice.part);
      continue;
    }
    appendUpTo(whole, walkers, cursor, static_cast<std::uint32_t>(part.listing.folders.size()),
               static_cast<std::uint32_t>(part.listing.failures.size()));
    part.listing = {};
    open.pop_back();
  }
  return whole;
}

// The folders the parts kept, numbered into the whole; a part a stopped walk never reached is
// in no listing, and its folders are closed.
void gatherKept(Walkers& walkers, KeptFolders& kept) {
  for (Part& part : walkers.parts) {
    for (const KeptFolder& folder : part.kept) {
      if (folder.folder < part.placed.size()) {
        kept.folders.push_back({part.placed[folder.folder], folder.handle});
      } else {
        closeFolder(folder.handle);
      }
    }
  }
  orderKeptFolders(kept);
}

}  // namespace

Listing listFolderTreeInParallel(std::u16string_view absolutePath, bool includeSubfolders, int walkers,
                                 KeptFolders* kept) {
  Walkers state;
  Part& top = state.parts.emplace_back();
  top.opened = openTopFolder(top.listing, absolutePath);
  if (top.opened.handle == kNoHandle) return std::move(top.listing);
  top.top = {std::u16string(absolutePath), kNoParent, 0, 0};
  state.count = std::max(walkers, 1);
  state.includeSubfolders = includeSubfolders;
  state.kept = kept;
  state.keptRoom = keptFolderRoom();
  state.waiting.emplace_back(0, &top);
  std::vector<std::thread> threads;
  threads.reserve(static_cast<size_t>(state.count));
  for (int i = 0; i < state.count; ++i) threads.emplace_back(walk, std::ref(state));
  for (std::thread& thread : threads) thread.join();
  Listing whole = join(state);
  if (kept != nullptr) gatherKept(state, *kept);
  return whole;
}

}  // namespace tolbrisk
