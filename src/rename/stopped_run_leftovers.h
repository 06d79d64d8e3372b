// What a stopped run of ours left in a folder: the record of a move under way
// (.tolbrisk-<process>.moves), a file between the two steps of a case-only rename
// (.tolbrisk-<n>-<name>.tmp), a file between the steps of a move through a name that says both
// its names (.tolbrisk-<run>-<n>-<old><new>.moving), a second name aside
// (.tolbrisk-<process>-<n>.removing), a letter-case probe (.tolbrisk-<n>.case-probe). Met before the
// folder's files are passed over, each is settled: the move it tells of finished (or the file put back),
// what is ours removed, and a line written for each; one that cannot be settled safely is named and left as
// it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "folder_names.h"
#include "tolbrisk/platform/filesystem.h"

namespace tolbrisk {

struct FolderLeftovers {
  bool any = false;  // the folder lists names of ours, which the pass leaves alone
  // Entries, in listing order, that the settling moves away or removes (a preview plays them
  // so), and those it gives a name.
  std::vector<std::uint32_t> vacated;
  struct Named {
    std::uint32_t entry;
    std::u16string name;
  };
  std::vector<Named> named;
};

// True for the names only this program makes in a folder.
bool isOwnName(std::u16string_view name);

// True where one of the folder's listed names is one of ours.
bool holdsOwnNames(const Listing& listing, const ListedFolder& folder);

// Settles what the folder's names of ours tell, relative to the held folder; shownPrefix is the
// folder's path as the lines show it. A preview looks only, and writes the lines a real run
// would write. Nothing is settled in a folder where a run still at work keeps a record.
FolderLeftovers settleLeftovers(const Listing& listing, const ListedFolder& folder, const MoveFolder& held,
                                bool preview, std::u16string_view shownPrefix);

// Whether the pass leaves the folder's entry alone: a name of ours, or one the settling moved.
bool passesOver(const FolderLeftovers& leftovers, std::uint32_t entry, std::u16string_view name);

// Plays the settling on a preview's names: what it moved away is free, what it named is taken.
void playLeftovers(FolderNames& names, const FolderLeftovers& leftovers);

}  // namespace tolbrisk
