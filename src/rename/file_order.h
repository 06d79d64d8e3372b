// The order in which a folder's files are taken when the run asks for one (-n): by name as a
// person reads it, or by a fact of each file, which is read only for those orders.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tolbrisk/platform/filesystem.h"
#include "tolbrisk/settings/run_settings.h"

namespace tolbrisk {

// Below, equal to or above zero as a comes before, with or after b in natural order: runs of
// digits compared as numbers, letters without regard to case, and names alike in both ways by
// their exact units, so that no two names tie.
int compareNaturally(std::u16string_view a, std::u16string_view b);

// Kept from folder to folder, so that ordering allocates nothing once they have grown.
struct FileOrderBuffers {
  std::vector<std::uint32_t> files;
  std::vector<std::int64_t> keys;
};

// Fills buffers.files with the numbers (within the folder, as the listing counts them) of the
// folder's files, in the order asked for; ties of a time or a size in natural name order, and
// all of it reversed where descending. A file whose facts cannot be read counts as the oldest
// and smallest, since the pass reports on it where it meets it.
void orderFolderFiles(const Listing& listing, const ListedFolder& folder, FileOrder order,
                      FileOrderBuffers& buffers);

}  // namespace tolbrisk
