#include "common/folder_listing.h"
#include "tolbrisk/platform/filesystem.h"
#include "tolbrisk/platform/stop_request.h"

#include <algorithm>

namespace tolbrisk {

// Depth is the user's: the walk keeps its own stack of folders still to read.
Listing listFolderTree(std::u16string_view absolutePath, bool includeSubfolders) {
  Listing listing;
  std::vector<std::u16string> pending{std::u16string(absolutePath)};
  std::vector<std::u16string>* subfolders = includeSubfolders ? &pending : nullptr;
  while (!pending.empty() && !stopRequested()) {
    ListedFolder folder;
    folder.path = std::move(pending.back());
    pending.pop_back();
    const size_t firstSubfolder = pending.size();
    folder.firstEntry = static_cast<std::uint32_t>(listing.entries.size());
    const auto folderIndex = static_cast<std::uint32_t>(listing.folders.size());
    if (!readOneFolder(listing, folder, folderIndex, subfolders)) continue;
    folder.entryCount = static_cast<std::uint32_t>(listing.entries.size()) - folder.firstEntry;
    listing.folders.push_back(std::move(folder));
    // The stack pops from the back: reversed, the subfolders are met in the order they were listed.
    std::reverse(pending.begin() + static_cast<std::ptrdiff_t>(firstSubfolder), pending.end());
  }
  return listing;
}

}  // namespace tolbrisk
