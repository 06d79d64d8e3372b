// Real file systems mounted with FUSE for a test, for what ext4 and tmpfs never show: an exFAT
// volume (letter case ignored, neither RENAME_NOREPLACE nor hard links) and a bindfs mount of a
// scratch folder (no RENAME_NOREPLACE, hard links passed through).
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

// A scratch folder mounted again at `path` by bindfs; as for ExfatVolume, `skipReason` says
// what is missing (root, FUSE, the bindfs package) when nothing is mounted.
struct BindfsVolume {
  std::filesystem::path path;
  std::string skipReason;
  BindfsVolume();
  ~BindfsVolume();
  BindfsVolume(const BindfsVolume&) = delete;
  BindfsVolume& operator=(const BindfsVolume&) = delete;

 private:
  ScratchFolder scratch_;
};

}  // namespace tolbrisk::testing
