#include "common/folder_listing.h"
#include "tolbrisk/platform/filesystem.h"
#include "tolbrisk/platform/process_info.h"
#include "tolbrisk/platform/stop_request.h"

#include <algorithm>

namespace tolbrisk {
namespace {

// Handles the chain keeps open at most, the top folder's among them: well below any system's
// limit, and deeper than nearly every tree, whose folders then never need opening twice.
constexpr std::size_t kHeldHandles = 64;

// Folders a listing keeps open for the pass at most: with a chain's they stay well below the
// usual bound on open files (1,024 on Linux), and under a lower bound a quarter of it, so that
// the opens of the listing and the pass always find handles free.
constexpr std::size_t kKeptHandles = 256;

constexpr std::u16string_view kChangedReason = u"it changed during the run";

std::u16string_view folderName(const Listing& listing, const ListedFolder& folder) {
  return std::u16string_view(listing.names).substr(folder.nameOffset, folder.nameLength);
}

void dropFrom(FolderChain& chain, std::size_t position) {
  for (std::size_t i = position; i < chain.handles.size(); ++i) {
    const std::intptr_t handle = chain.handles[i];
    if (handle != kNoHandle && !(chain.keep && chain.keep(chain.folders[i], handle))) closeFolder(handle);
  }
  chain.folders.resize(position);
  chain.handles.resize(position);
  chain.firstOpen = std::min(chain.firstOpen, std::max<std::size_t>(position, 1));
}

void push(FolderChain& chain, std::uint32_t index, std::intptr_t handle) {
  chain.folders.push_back(index);
  chain.handles.push_back(handle);
  // Past the top folder the handles before firstOpen are closed and the rest open: closing one
  // more when there are too many is a step, whatever the depth.
  std::size_t& open = chain.firstOpen;
  while (1 + chain.handles.size() - open > kHeldHandles && open + 1 < chain.handles.size()) {
    closeFolder(chain.handles[open]);
    chain.handles[open++] = kNoHandle;
  }
}

bool isLost(const FolderChain& chain, std::uint32_t index) {
  return index < chain.lost.size() && chain.lost[index];
}

FolderHold lose(FolderChain& chain, std::uint32_t index, const FolderOpen& opened) {
  if (chain.lost.size() <= index) chain.lost.resize(index + 1);
  chain.lost[index] = true;
  return {opened.changed ? HoldStatus::Changed : HoldStatus::Failed, index, opened.reason};
}

// The listing's own handle of the folder, where it kept one.
std::intptr_t keptHandle(const FolderChain& chain, std::uint32_t index) {
  if (chain.kept == nullptr) return kNoHandle;
  const std::vector<KeptFolder>& kept = chain.kept->folders;
  const auto found =
      std::lower_bound(kept.begin(), kept.end(), index,
                       [](const KeptFolder& folder, std::uint32_t at) { return folder.folder < at; });
  return found != kept.end() && found->folder == index ? found->handle : kNoHandle;
}

// The listed folder opened again: the top one by its path, any other from its parent's handle,
// and kept only while it is the folder listed.
FolderOpen reopen(const FolderChain& chain, const Listing& listing, std::uint32_t index,
                  std::intptr_t parentHandle) {
  const ListedFolder& folder = listing.folders[index];
  const std::u16string_view name = folderName(listing, folder);
  // A handle the listing kept is the folder listed, whatever became of its name since; what an
  // open by name would catch is only where that name leads now: out of the tree, where the folder
  // was moved out or renamed, or to a link or another folder put in its place. One lookup of the
  // name in the held parent tells that at the moment the open would, so the folder's place is
  // checked as late as without kept handles; where the lookup cannot tell, the folder is opened.
  if (const std::intptr_t kept = keptHandle(chain, index); kept != kNoHandle) {
    const FolderCheck check = folder.parent == kNoParent
                                  ? checkFolderByPath(folder.path, folder.identity)
                                  : checkSubfolder(parentHandle, name, folder.identity);
    if (check == FolderCheck::Changed) return {kNoHandle, true, {}, {}};
    const std::intptr_t handle = check == FolderCheck::Same ? duplicateFolder(kept) : kNoHandle;
    if (handle != kNoHandle) return {handle, false, {}, folder.identity};
  }
  FolderOpen opened = folder.parent == kNoParent ? openFolderByPath(folder.path)
                                                 : openSubfolder(parentHandle, name, folder.path);
  if (opened.handle != kNoHandle && !(opened.identity == folder.identity)) {
    closeFolder(opened.handle);
    opened = {kNoHandle, true, {}, {}};
  }
  return opened;
}

// Opens the chain's top folder again where it was closed to stay within the bound: from the top
// folder down, each from the one before it, the ones in between closed again at once.
FolderHold reopenTop(FolderChain& chain, const Listing& listing) {
  const std::size_t top = chain.handles.size() - 1;
  if (chain.handles[top] != kNoHandle) return {HoldStatus::Held, chain.folders[top], {}};
  std::intptr_t parent = chain.handles[0];
  for (std::size_t position = 1; position <= top; ++position) {
    const FolderOpen opened = reopen(chain, listing, chain.folders[position], parent);
    if (parent != chain.handles[0]) closeFolder(parent);
    if (opened.handle == kNoHandle) {
      const std::uint32_t lostFolder = chain.folders[position];
      dropFrom(chain, position);
      return lose(chain, lostFolder, opened);
    }
    parent = opened.handle;
  }
  chain.handles[top] = parent;
  chain.firstOpen = top;
  return {HoldStatus::Held, chain.folders[top], {}};
}

// Makes the listed folder of that index the chain's top: the folders the chain shares with its
// line of ancestors are kept, the others closed, and the rest opened one below the other.
FolderHold reach(FolderChain& chain, const Listing& listing, std::uint32_t index) {
  if (!chain.folders.empty() && chain.folders.back() == index) return reopenTop(chain, listing);
  std::vector<std::uint32_t>& line = chain.ancestors;
  line.clear();
  // The pass meets folders in the order they were listed: most often the top's own subfolder.
  const std::uint32_t parent = listing.folders[index].parent;
  if (chain.folders.empty() || parent != chain.folders.back()) {
    for (std::uint32_t at = parent; at != kNoParent; at = listing.folders[at].parent) {
      if (isLost(chain, at)) return {HoldStatus::InsideLost, at, {}};
      line.push_back(at);
    }
    std::reverse(line.begin(), line.end());
    // The folder itself may be held as an ancestor of the top (a listing goes back to the parent
    // for each next sibling): then only the folders below it are closed.
    line.push_back(index);
    std::size_t shared = 0;
    while (shared < line.size() && shared < chain.folders.size() && chain.folders[shared] == line[shared]) {
      ++shared;
    }
    dropFrom(chain, shared);
    line.erase(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(shared));
  } else {
    line.push_back(index);
  }
  if (!chain.folders.empty()) {
    const FolderHold top = reopenTop(chain, listing);
    if (top.status != HoldStatus::Held || line.empty()) return top;
  }
  for (const std::uint32_t next : line) {
    const FolderOpen opened =
        reopen(chain, listing, next, chain.handles.empty() ? kNoHandle : chain.handles.back());
    if (opened.handle == kNoHandle) return lose(chain, next, opened);
    push(chain, next, opened.handle);
  }
  return {HoldStatus::Held, index, {}};
}

void addFailure(Listing& listing, const std::u16string& folder, std::u16string reason) {
  // The folders below one that changed all fail with it: it is named once.
  if (!listing.failures.empty() && listing.failures.back().folder == folder) return;
  listing.failures.push_back({folder, std::move(reason)});
}

std::u16string reasonOf(const FolderOpen& opened) {
  return opened.changed ? std::u16string(kChangedReason) : opened.reason;
}

}  // namespace

// Depth is the user's: the walk keeps its own stack of folders still to read, and the chain of
// folders above the one it reads.
void walkFolderTree(Listing& listing, FolderChain& chain, FolderOpen opened, PendingFolder next,
                    bool includeSubfolders, const SubtreeHandoff* handoff) {
  std::vector<PendingFolder> pending;
  std::vector<PendingFolder>* subfolders = includeSubfolders ? &pending : nullptr;
  for (;;) {
    const size_t firstSubfolder = pending.size();
    const auto folderIndex = static_cast<std::uint32_t>(listing.folders.size());
    ListedFolder& folder = listing.folders.emplace_back();
    folder.path = std::move(next.path);
    folder.firstEntry = static_cast<std::uint32_t>(listing.entries.size());
    folder.parent = next.parent;
    folder.nameOffset = next.nameOffset;
    folder.nameLength = next.nameLength;
    folder.identity = opened.identity;
    push(chain, folderIndex, opened.handle);
    readOneFolder(listing, folder, folderIndex, opened.handle, subfolders);
    folder.entryCount = static_cast<std::uint32_t>(listing.entries.size()) - folder.firstEntry;
    // The stack pops from the back: reversed, the subfolders are met in the order they were listed.
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstSubfolder), pending.end());

    opened = {};
    while (opened.handle == kNoHandle && !pending.empty() && !stopRequested()) {
      if (handoff != nullptr) handoff->offer(listing, chain, pending);
      next = std::move(pending.back());
      pending.pop_back();
      if (next.handedTo != kNotHanded) {
        handoff->reached(listing, next);
        continue;
      }
      const FolderHold parent = reach(chain, listing, next.parent);
      if (parent.status == HoldStatus::Held) {
        opened = openSubfolder(chain.handles.back(),
                               std::u16string_view(listing.names).substr(next.nameOffset, next.nameLength),
                               next.path);
        if (opened.handle == kNoHandle) addFailure(listing, next.path, reasonOf(opened));
      } else if (parent.status != HoldStatus::InsideLost) {
        addFailure(listing, listing.folders[parent.folder].path,
                   parent.status == HoldStatus::Changed ? std::u16string(kChangedReason) : parent.reason);
      }
    }
    if (opened.handle == kNoHandle) break;
  }
}

FolderOpen openTopFolder(Listing& listing, std::u16string_view absolutePath) {
  FolderOpen opened = openFolderByPath(absolutePath);
  if (opened.handle == kNoHandle)
    listing.failures.push_back({std::u16string(absolutePath), reasonOf(opened)});
  return opened;
}

std::size_t keptFolderRoom() {
  return std::min(kKeptHandles, mostOpenHandles() / 4);
}

bool isKeptKind(const KeptFolders& kept, const ListedFolder& folder) {
  return !kept.caseUnknownOnly || !folder.ignoresLetterCase.has_value();
}

void orderKeptFolders(KeptFolders& kept) {
  std::sort(kept.folders.begin(), kept.folders.end(),
            [](const KeptFolder& a, const KeptFolder& b) { return a.folder < b.folder; });
}

Listing listFolderTree(std::u16string_view absolutePath, bool includeSubfolders, KeptFolders* kept) {
  Listing listing;
  const FolderOpen opened = openTopFolder(listing, absolutePath);
  if (opened.handle == kNoHandle) return listing;
  FolderChain chain;
  // The folders are kept as the walk is done with them, the top one last.
  if (kept != nullptr) {
    chain.keep = [kept, &listing, room = keptFolderRoom()](std::uint32_t folder, std::intptr_t handle) {
      if (kept->folders.size() >= room || !isKeptKind(*kept, listing.folders[folder])) return false;
      kept->folders.push_back({folder, handle});
      return true;
    };
  }
  walkFolderTree(listing, chain, opened, {std::u16string(absolutePath), kNoParent, 0, 0}, includeSubfolders,
                 nullptr);
  releaseFolderChain(chain);
  if (kept != nullptr) orderKeptFolders(*kept);
  return listing;
}

void releaseKeptFolders(KeptFolders& kept) {
  for (const KeptFolder& folder : kept.folders) closeFolder(folder.handle);
  kept.folders.clear();
}

FolderHold holdListedFolder(FolderChain& chain, const Listing& listing, std::uint32_t index,
                            MoveFolder& moveFolder) {
  const FolderHold hold = reach(chain, listing, index);
  if (hold.status == HoldStatus::Held)
    moveFolder =
        moveFolderOf(listing.folders[index].path, chain.handles.back(), listing.folders[index].identity);
  return hold;
}

void releaseFolderChain(FolderChain& chain) {
  dropFrom(chain, 0);
  chain.firstOpen = 1;
  chain.lost.clear();
}

}  // namespace tolbrisk
