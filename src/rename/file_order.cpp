#include "file_order.h"

#include <algorithm>
#include <utility>

#include "case_map.h"
#include "tolbrisk/platform/stop_request.h"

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

// Fills the key from its highest byte down; once full, takes no more.
struct KeyWriter {
  std::uint64_t key = 0;
  int shift = 56;
  bool open() const { return shift >= 0; }
  void put(unsigned byte) {
    if (shift < 0) return;
    key |= std::uint64_t(byte & 0xFF) << shift;
    shift -= 8;
  }
};

// Sorts by key with a byte a pass, from the lowest; a pass where every key has the same byte
// (as the "img_" of camera names) is left out.
void radixSort(std::vector<KeyedFile>& files, std::vector<KeyedFile>& spare) {
  size_t counts[8][256] = {};
  for (const KeyedFile& file : files) {
    for (int byte = 0; byte < 8; ++byte) ++counts[byte][(file.key >> (8 * byte)) & 0xFF];
  }
  spare.resize(files.size());
  for (int byte = 0; byte < 8; ++byte) {
    size_t* count = counts[byte];
    if (count[(files.front().key >> (8 * byte)) & 0xFF] == files.size()) continue;
    size_t start = 0;
    for (int bucket = 0; bucket < 256; ++bucket) start += std::exchange(count[bucket], start);
    for (const KeyedFile& file : files) spare[count[(file.key >> (8 * byte)) & 0xFF]++] = file;
    files.swap(spare);
  }
}

}  // namespace

std::uint64_t naturalKey(std::u16string_view name) {
  KeyWriter writer;
  size_t at = 0;
  while (at < name.size() && writer.open()) {
    if (!isDigit(name[at])) {
      const char16_t folded = lowerCaseUnit(name[at]);
      if (folded >= 0x80) {
        writer.put(0xFF);  // above every unit the key holds: the rest is for the full compare
        break;
      }
      writer.put(folded);
      ++at;
      continue;
    }
    const size_t start = skipZeros(name, at);
    const size_t end = digitsEnd(name, start);
    at = end;
    // Lengths up to eight stand in one byte of the digits' range; longer ones come after a '9'.
    const size_t length = end - start;
    if (length < 9) {
      writer.put(unsigned(u'0' + length));
    } else {
      writer.put(u'9');
      writer.put(unsigned(length));
    }
    for (size_t digit = start; digit < end; digit += 2) {
      const unsigned high = name[digit] - u'0';
      const unsigned low = digit + 1 < end ? name[digit + 1] - u'0' : 0;
      writer.put(high << 4 | low);
    }
  }
  return writer.key;
}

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

namespace {

// A loop with nothing else to do keeps many fetches of names in flight at once.
void copyNamesInOrder(const Listing& listing, const ListedFolder& folder, FileOrderBuffers& buffers) {
  const ListedEntry* entries = listing.entries.data() + folder.firstEntry;
  constexpr size_t kEntriesAhead = 32, kNamesAhead = 16;
  const std::vector<std::uint32_t>& files = buffers.files;
  buffers.names.clear();
  buffers.nameEnds.clear();
  // Grown once, to the room all the folder's names take in the listing (they lie side by side
  // there): growing by doubling would hold the old and the new at once.
  if (folder.entryCount > 0) {
    const ListedEntry& last = entries[folder.entryCount - 1];
    if (last.nameOffset >= entries[0].nameOffset) {
      buffers.names.reserve(last.nameOffset + last.nameLength - entries[0].nameOffset);
    }
  }
  buffers.nameEnds.reserve(files.size());
  for (size_t at = 0; at < files.size(); ++at) {
    if (at + kEntriesAhead < files.size()) __builtin_prefetch(entries + files[at + kEntriesAhead]);
    if (at + kNamesAhead < files.size()) {
      __builtin_prefetch(listing.names.data() + entries[files[at + kNamesAhead]].nameOffset);
    }
    buffers.names += entryName(listing, entries[files[at]]);
    buffers.nameEnds.push_back(static_cast<std::uint32_t>(buffers.names.size()));
  }
}

void sortByName(const Listing& listing, const ListedEntry* entries, FileOrderBuffers& buffers) {
  if (buffers.files.empty()) return;
  buffers.keyed.clear();
  buffers.keyed.reserve(buffers.files.size());
  for (const std::uint32_t entry : buffers.files) {
    buffers.keyed.push_back({naturalKey(entryName(listing, entries[entry])), entry});
  }
  radixSort(buffers.keyed, buffers.spare);
  // Names of one key in full, a run of them at a time.
  const auto byName = [&](const KeyedFile& a, const KeyedFile& b) {
    return compareNaturally(entryName(listing, entries[a.entry]), entryName(listing, entries[b.entry])) < 0;
  };
  for (auto run = buffers.keyed.begin(); run != buffers.keyed.end();) {
    auto end = run + 1;
    while (end != buffers.keyed.end() && end->key == run->key) ++end;
    if (end - run > 1) std::sort(run, end, byName);
    run = end;
  }
  for (size_t i = 0; i < buffers.keyed.size(); ++i) buffers.files[i] = buffers.keyed[i].entry;
  // The keys of a big folder are let go before its names are copied, so that the two are never
  // held at once; those of small folders are kept for the next.
  constexpr size_t kKeptKeys = size_t{1} << 16;
  if (buffers.keyed.size() > kKeptKeys) {
    buffers.keyed = {};
    buffers.spare = {};
  }
}

}  // namespace

void orderFolderFiles(const Listing& listing, const ListedFolder& folder, FileOrder order,
                      FileOrderBuffers& buffers) {
  const ListedEntry* entries = listing.entries.data() + folder.firstEntry;
  buffers.files.clear();
  buffers.files.reserve(folder.entryCount);
  for (std::uint32_t entry = 0; entry < folder.entryCount; ++entry) {
    if (entries[entry].kind == EntryKind::File) buffers.files.push_back(entry);
  }
  const auto nameOf = [&](std::uint32_t entry) { return entryName(listing, entries[entry]); };
  const auto byName = [&](std::uint32_t a, std::uint32_t b) {
    return compareNaturally(nameOf(a), nameOf(b)) < 0;
  };
  if (order.key == FileOrderKey::Name) {
    sortByName(listing, entries, buffers);
  } else {
    buffers.keys.resize(folder.entryCount);
    for (const std::uint32_t entry : buffers.files) {
      // A stop asked for while a big folder is read ends the reading: the pass then stops too.
      if (stopRequested()) break;
      buffers.keys[entry] = factKey(statFile(folder.path, nameOf(entry)), order.key);
    }
    // ,desc turns the times or sizes round, not the names of files alike in them: photos of
    // one second keep their name order either way.
    std::sort(buffers.files.begin(), buffers.files.end(), [&](std::uint32_t a, std::uint32_t b) {
      if (buffers.keys[a] != buffers.keys[b])
        return order.descending ? buffers.keys[a] > buffers.keys[b] : buffers.keys[a] < buffers.keys[b];
      return byName(a, b);
    });
  }
  if (order.key == FileOrderKey::Name && order.descending)
    std::reverse(buffers.files.begin(), buffers.files.end());
  copyNamesInOrder(listing, folder, buffers);
}

}  // namespace tolbrisk
