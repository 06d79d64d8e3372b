// Reading one folder and opening folders by handle, the parts of a listing that differ between
// systems; the walk over a tree and the chain of held folders (filesystem_tree.cpp) are the same
// everywhere and do all the bookkeeping around them.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tolbrisk/platform/filesystem.h"

namespace tolbrisk {

inline constexpr std::intptr_t kNoHandle = -1;

struct FolderOpen {
  std::intptr_t handle = kNoHandle;
  // When no handle: true where the name no longer leads to a real folder (gone, a link, a
  // reparse point, a file), else the system's reason.
  bool changed = false;
  std::u16string reason;
  FolderIdentity identity;  // with a handle
};

// The folder at path, which the user named, as the system resolves it.
FolderOpen openFolderByPath(std::u16string_view path);

// The entry name of the open folder parent, whose own path is path, opened as a folder only
// where it is one itself: never through a link or a reparse point.
FolderOpen openSubfolder(std::intptr_t parent, std::u16string_view name, std::u16string_view path);

void closeFolder(std::intptr_t handle);

// A second handle of the open folder, to be closed on its own; kNoHandle where the system refuses.
std::intptr_t duplicateFolder(std::intptr_t handle);

enum class FolderCheck : std::uint8_t {
  Same,     // the name leads to the folder of that identity
  Changed,  // as FolderOpen::changed, or another folder
  Unknown,  // the system could not say: open it to learn why
};

// Where the folder at path, or the entry name of the open folder parent, leads now, as opening
// it would tell (following links on the path, none at the name), asked without opening it where
// the system can answer from what it knows already.
FolderCheck checkFolderByPath(std::u16string_view path, const FolderIdentity& identity);
FolderCheck checkSubfolder(std::intptr_t parent, std::u16string_view name, const FolderIdentity& identity);

// The folder at path, open as handle, as the moves of its files take it; identity is the one
// it was found to have, whose volume needs no second look.
MoveFolder moveFolderOf(std::u16string_view path, std::intptr_t handle, const FolderIdentity& identity);

inline constexpr std::uint32_t kNotHanded = UINT32_MAX;

// A subfolder met while a folder is read, to be read after it.
struct PendingFolder {
  std::u16string path;
  std::uint32_t parent;
  std::uint32_t nameOffset;
  std::uint16_t nameLength;
  std::uint32_t handedTo = kNotHanded;  // where another walker lists it instead (SubtreeHandoff)
};

// Room for what the rest of a tree is likely to list, made before folder folderIndex is read,
// with foldersLeft folders found and not listed yet. Each step of the usual growth copies all
// that was listed before into memory touched for the first time, which in a tree of 100,000
// files faults in more pages than the listing itself. The folders listed below the top one tell
// how much a folder lists (the top one of a tree often lists folders alone); room asked for and
// never filled costs no memory.
void makeRoomForRestOfTree(Listing& listing, std::uint32_t folderIndex, size_t foldersLeft);

// Appends the entries of the open folder to the listing, each marked with folderIndex, and,
// where pending is given, its real subfolders (never links to folders) in the order the system
// lists them; sets what folder knows of the folder besides. A failure while reading is added to
// the listing and keeps what was read before it.
void readOneFolder(Listing& listing, ListedFolder& folder, std::uint32_t folderIndex, std::intptr_t handle,
                   std::vector<PendingFolder>* pending);

// A walk that hands subtrees to other walkers. Before each folder it takes, offer may open some of
// the pending folders (from the chain's handles) and mark them handed; a handed folder goes to
// reached where the walk meets it, in place of being listed there.
struct SubtreeHandoff {
  std::function<void(const Listing&, const FolderChain&, std::vector<PendingFolder>&)> offer;
  std::function<void(const Listing&, const PendingFolder&)> reached;
};

// Lists the folder open as opened, whose place is given by top, and with includeSubfolders every
// folder below it, into listing; the chain holds the folders above the one read, and is left for
// the caller to release.
void walkFolderTree(Listing& listing, FolderChain& chain, FolderOpen opened, PendingFolder top,
                    bool includeSubfolders, const SubtreeHandoff* handoff);

// The top folder of a listing, opened by the path the user named; a failure is added to listing.
FolderOpen openTopFolder(Listing& listing, std::u16string_view absolutePath);

// How many folders a listing keeps open for the pass at most (KeptFolders), in all.
std::size_t keptFolderRoom();

// Whether the listed folder is of those kept.folders is to hold.
bool isKeptKind(const KeptFolders& kept, const ListedFolder& folder);

// Puts the kept folders in the order of their index, as a chain looks them up.
void orderKeptFolders(KeptFolders& kept);

}  // namespace tolbrisk
