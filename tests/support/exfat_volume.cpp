#include "exfat_volume.h"

#include <unistd.h>

#include <cstdio>

namespace tolbrisk::testing {
namespace {

// Runs a shell command; gives its standard output without the trailing line end, and whether
// it succeeded.
bool runCommand(const std::string& command, std::string& output) {
  output.clear();
  FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return pclose(pipe) == 0;
}

}  // namespace

ExfatVolume::ExfatVolume() {
  std::string output;
  if (geteuid() != 0) {
    skipReason = "mounting an exFAT volume with FUSE takes root";
  } else if (access("/dev/fuse", R_OK | W_OK) != 0) {
    skipReason = "FUSE is not available here (no usable /dev/fuse)";
  } else if (!runCommand("command -v mkfs.exfat && command -v mount.exfat-fuse", output)) {
    skipReason = "mkfs.exfat or mount.exfat-fuse is missing (Debian: exfatprogs, exfat-fuse)";
  } else {
    const std::string image = (scratch_.path / "volume.img").string();
    const std::filesystem::path mountPoint = scratch_.path / "mnt";
    std::filesystem::create_directory(mountPoint);
    if (!runCommand("truncate -s 16M '" + image + "' && mkfs.exfat '" + image + "'", output)) {
      skipReason = "mkfs.exfat could not make an image";
    } else if (!runCommand("losetup -f --show '" + image + "'", loopDevice_)) {
      loopDevice_.clear();
      skipReason = "no loop device is free (exfat-fuse mounts as root only from a block device)";
    } else if (!runCommand("mount.exfat-fuse '" + loopDevice_ + "' '" + mountPoint.string() + "'",
                           output)) {
      skipReason = "mount.exfat-fuse could not mount the image";
    } else {
      path = mountPoint;
    }
  }
}

ExfatVolume::~ExfatVolume() {
  std::string output;
  if (!path.empty()) runCommand("umount '" + path.string() + "'", output);
  if (!loopDevice_.empty()) runCommand("losetup -d '" + loopDevice_ + "'", output);
}

}  // namespace tolbrisk::testing
