#include "filesystem.h"
#include "folder_listing.h"

namespace tolbrisk {

// Depth is the user's: the walk keeps its own stack of folders still to read.
Listing listFolderTree(std::u16string_view absolutePath, bool includeSubfolders) {
  Listing listing;
  std::vector<std::u16string> pending{std::u16string(absolutePath)};
  while (!pending.empty()) {
    std::u16string path = std::move(pending.back());
    pending.pop_back();
    listOneFolder(listing, std::move(path), includeSubfolders ? &pending : nullptr);
  }
  return listing;
}

}  // namespace tolbrisk
