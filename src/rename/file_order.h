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

// The first units of a name in natural order, packed in eight bytes so that a folder of a
// million names is sorted by integer keys: a key below another's means the name is before the
// other's; names of equal keys are compared in full. Letters are folded, a run of digits is
// one byte of its length (the digits' range of units, which no other unit falls in) and its
// digits two to a byte; the key ends at a unit beyond ASCII that does not fold into it.
std::uint64_t naturalKey(std::u16string_view name);

struct KeyedFile {
  std::uint64_t key;
  std::uint32_t entry;
};

// Kept from folder to folder, so that ordering allocates nothing once they have grown.
struct FileOrderBuffers {
  std::vector<std::uint32_t> files;
  std::vector<std::int64_t> keys;
  std::vector<KeyedFile> keyed, spare;
  // The files' names in their order, back to back: sorted files lie all over the listing, and a
  // pass that met each one's name there would wait for memory at every file.
  std::u16string names;
  std::vector<std::uint32_t> nameEnds;
};

// Fills buffers.files with the numbers (within the folder, as the listing counts them) of the
// folder's files, in the order asked for; ties of a time or a size in natural name order, and
// all of it reversed where descending. A file whose facts cannot be read counts as the oldest
// and smallest, since the pass reports on it where it meets it.
void orderFolderFiles(const Listing& listing, const ListedFolder& folder, FileOrder order,
                      FileOrderBuffers& buffers);

// The name of the file at place `at` of the order.
inline std::u16string_view orderedName(const FileOrderBuffers& buffers, size_t at) {
  const std::uint32_t begin = at == 0 ? 0 : buffers.nameEnds[at - 1];
  return std::u16string_view(buffers.names).substr(begin, buffers.nameEnds[at] - begin);
}

}  // namespace tolbrisk
