#include <algorithm>

#include "common/folder_listing.h"

namespace tolbrisk {
namespace {

// Past these the guess is left to the usual growth: a tree whose first folders list far more
// than the rest would otherwise ask for room it never fills, by the gigabyte.
constexpr size_t kMostNameUnits = size_t{1} << 24;
constexpr size_t kMostEntries = size_t{1} << 21;

// Where store would grow on the way to want: at once to want, or twice its room where that is
// more, so that a guess a little past the room each folder never copies it folder by folder.
template <typename Store>
void makeRoom(Store& store, size_t want) {
  if (want > store.capacity()) store.reserve(std::max(want, 2 * store.capacity()));
}

}  // namespace

void makeRoomForRestOfTree(Listing& listing, std::uint32_t folderIndex, size_t foldersLeft) {
  if (folderIndex < 2 || foldersLeft == 0) return;
  const ListedFolder& top = listing.folders[0];
  const size_t topEntries = top.entryCount;
  const ListedEntry* lastOfTop = topEntries == 0 ? nullptr : &listing.entries[topEntries - 1];
  const size_t topNames = lastOfTop == nullptr ? 0 : lastOfTop->nameOffset + lastOfTop->nameLength;
  // This folder and those left, each as the folders below the top one so far, and a quarter more:
  // one folder a little longer than those before would otherwise double the room at the end.
  const size_t folders = (foldersLeft + 1) * 5 / 4;
  const size_t below = folderIndex - 1;
  const size_t names = listing.names.size(), entries = listing.entries.size();
  makeRoom(listing.names, std::min(names + (names - topNames) / below * folders, kMostNameUnits));
  makeRoom(listing.entries, std::min(entries + (entries - topEntries) / below * folders, kMostEntries));
}

}  // namespace tolbrisk
