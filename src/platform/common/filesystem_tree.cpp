#include "common/folder_listing.h"
#include "tolbrisk/platform/filesystem.h"
#include "tolbrisk/platform/stop_request.h"

#include <algorithm>

namespace tolbrisk {

// Depth is the user's: the walk keeps its own stack of folders still to read.
Listing listFolderTree(std::u16string_view absolutePath, bool includeSubfolders) {
  Listing listing;
  std::vector<std::u16string> pending{std::u16string(absolutePath)};
  while (!pending.empty() && !stopRequested()) {
    std::u16string path = std::move(pending.back());
    pending.pop_back();
    listOneFolder(listing, std::move(path), includeSubfolders ? &pending : nullptr);
  }
  return listing;
}

void finishFolder(Listing& listing, ListedFolder folder, std::u16string path,
                  std::vector<std::u16string>* pending, size_t firstSubfolder) {
  folder.entryCount = static_cast<std::uint32_t>(listing.entries.size()) - folder.firstEntry;
  folder.path = std::move(path);
  listing.folders.push_back(std::move(folder));
  // The stack pops from the back: reversed, the subfolders are met in the order they were listed.
  if (pending != nullptr)
    std::reverse(pending->begin() + static_cast<std::ptrdiff_t>(firstSubfolder), pending->end());
}

}  // namespace tolbrisk
