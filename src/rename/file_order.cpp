#include "file_order.h"

#include <algorithm>

#include "case_map.h"

namespace tolbrisk {
namespace {

bool isDigit(char16_t c) {
  return c >= u'0' && c <= u'9';
}

size_t skipZeros(std::u16string_view text, size_t at) {
  while (at < text.size() && text[at] == u'0') ++at;
  return at;
}

size_t digitsEnd(std::u16string_view text, size_t at) {
  while (at < text.size() && isDigit(text[at])) ++at;
  return at;
}

// The two runs of digits at a and b as numbers: the longer without its leading zeros is the
// larger, else the first digit that differs decides.
int compareNumbers(std::u16string_view a, size_t& i, std::u16string_view b, size_t& j) {
  const size_t aStart = skipZeros(a, i), bStart = skipZeros(b, j);
  const size_t aEnd = digitsEnd(a, aStart), bEnd = digitsEnd(b, bStart);
  i = aEnd;
  j = bEnd;
  if (aEnd - aStart != bEnd - bStart) return aEnd - aStart < bEnd - bStart ? -1 : 1;
  for (size_t k = 0; k < aEnd - aStart; ++k) {
    if (a[aStart + k] != b[bStart + k]) return a[aStart + k] < b[bStart + k] ? -1 : 1;
  }
  return 0;
}

std::int64_t factKey(const FileStat& stat, FileOrderKey key) {
  if (!stat.ok) return INT64_MIN;
  switch (key) {
    case FileOrderKey::Modified:
      return stat.modified;
    case FileOrderKey::Created:
      return stat.created ? *stat.created : INT64_MIN;
    case FileOrderKey::Size:
      return static_cast<std::int64_t>(stat.size);
    default:
      return 0;
  }
}

}  // namespace

int compareNaturally(std::u16string_view a, std::u16string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (isDigit(a[i]) && isDigit(b[j])) {
      if (const int order = compareNumbers(a, i, b, j); order != 0) return order;
      continue;
    }
    const char16_t ca = lowerCaseUnit(a[i]), cb = lowerCaseUnit(b[j]);
    if (ca != cb) return ca < cb ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size() || j < b.size()) return i < a.size() ? 1 : -1;
  return a.compare(b);
}

void orderFolderFiles(const Listing& listing, const ListedFolder& folder, FileOrder order,
                      FileOrderBuffers& buffers) {
  const ListedEntry* entries = listing.entries.data() + folder.firstEntry;
  buffers.files.clear();
  for (std::uint32_t entry = 0; entry < folder.entryCount; ++entry) {
    if (entries[entry].kind == EntryKind::File) buffers.files.push_back(entry);
  }
  const auto nameOf = [&](std::uint32_t entry) { return entryName(listing, entries[entry]); };
  const auto byName = [&](std::uint32_t a, std::uint32_t b) {
    return compareNaturally(nameOf(a), nameOf(b)) < 0;
  };
  if (order.key == FileOrderKey::Name) {
    std::sort(buffers.files.begin(), buffers.files.end(), byName);
  } else {
    buffers.keys.resize(folder.entryCount);
    for (const std::uint32_t entry : buffers.files) {
      buffers.keys[entry] = factKey(statFile(folder.path, nameOf(entry)), order.key);
    }
    std::sort(buffers.files.begin(), buffers.files.end(), [&](std::uint32_t a, std::uint32_t b) {
      if (buffers.keys[a] != buffers.keys[b]) return buffers.keys[a] < buffers.keys[b];
      return byName(a, b);
    });
  }
  if (order.descending) std::reverse(buffers.files.begin(), buffers.files.end());
}

}  // namespace tolbrisk
