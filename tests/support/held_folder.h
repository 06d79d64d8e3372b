// A folder opened for the moves of one test and closed at its end, so that nothing keeps a
// test's volume busy after it.
#pragma once

#include "tolbrisk/platform/filesystem.h"

namespace tolbrisk::testing {

struct HeldFolder {
  MoveFolder folder;
  explicit HeldFolder(std::u16string_view path) : folder(openMoveFolder(path)) {}
  ~HeldFolder() {
    endFolderMoves(folder);
    closeMoveFolder(folder);
  }
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
};

}  // namespace tolbrisk::testing
