#include "folder_order.h"

#include <numeric>

namespace tolbrisk {

std::vector<std::uint32_t> folderOrder(const Listing& listing, bool deepestFirst) {
  const auto count = static_cast<std::uint32_t>(listing.folders.size());
  std::vector<std::uint32_t> order(count);
  if (!deepestFirst || count == 0) {
    std::iota(order.begin(), order.end(), 0u);
    return order;
  }
  // The subfolders of each folder, side by side in listing order: a folder's begin at
  // firstChild[folder] and end where the next folder's begin.
  std::vector<std::uint32_t> firstChild(count + 1, 0);
  for (const ListedFolder& folder : listing.folders) {
    if (folder.parent != kNoParent) ++firstChild[folder.parent + 1];
  }
  std::partial_sum(firstChild.begin(), firstChild.end(), firstChild.begin());
  std::vector<std::uint32_t> children(firstChild[count]);
  std::vector<std::uint32_t> filled(firstChild.begin(), firstChild.end() - 1);
  for (std::uint32_t index = 0; index < count; ++index) {
    const std::uint32_t parent = listing.folders[index].parent;
    if (parent != kNoParent) children[filled[parent]++] = index;
  }
  // Depth is the user's: the walk keeps its own stack, each folder with the next subfolder to go
  // into, and a folder leaves the stack, into the order, once all of its subfolders have.
  order.clear();
  std::vector<std::pair<std::uint32_t, std::uint32_t>> stack;
  for (std::uint32_t top = 0; top < count; ++top) {
    if (listing.folders[top].parent != kNoParent) continue;
    stack.emplace_back(top, firstChild[top]);
    while (!stack.empty()) {
      auto& [folder, next] = stack.back();
      if (next < firstChild[folder + 1]) {
        const std::uint32_t child = children[next++];
        stack.emplace_back(child, firstChild[child]);
      } else {
        order.push_back(folder);
        stack.pop_back();
      }
    }
  }
  return order;
}

}  // namespace tolbrisk
