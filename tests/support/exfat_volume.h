// An exFAT volume, a real file system that ignores letter case, mounted with FUSE for a test.
#pragma once

#include <filesystem>
#include <string>

#include "scratch_folder.h"

namespace tolbrisk::testing {

// An exFAT image on a loop device, mounted at `path` by exfat-fuse. Mounting takes root, the
// loop and FUSE devices and the exfatprogs and exfat-fuse packages; when any of these is
// missing, `skipReason` says which and nothing is mounted.
struct ExfatVolume {
  std::filesystem::path path;
  std::string skipReason;
  ExfatVolume();
  ~ExfatVolume();
  ExfatVolume(const ExfatVolume&) = delete;
  ExfatVolume& operator=(const ExfatVolume&) = delete;

 private:
  ScratchFolder scratch_;
  std::string loopDevice_;
};

}  // namespace tolbrisk::testing
