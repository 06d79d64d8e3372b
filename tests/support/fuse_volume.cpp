#include "fuse_volume.h"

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

// Why a FUSE mount cannot be made here, or nothing when it can.
std::string fuseMissing() {
  if (geteuid() != 0) return "mounting with FUSE takes root";
  if (access("/dev/fuse", R_OK | W_OK) != 0) return "FUSE is not available here (no usable /dev/fuse)";
  return {};
}

}  // namespace

ExfatVolume::ExfatVolume() {
  std::string output;
  skipReason = fuseMissing();
  if (!skipReason.empty()) return;
  if (!runCommand("command -v mkfs.exfat && command -v mount.exfat-fuse", output)) {
    skipReason = "mkfs.exfat or mount.exfat-fuse is missing (Debian: exfatprogs, exfat-fuse)";
    return;
  }
  const std::string image = (scratch_.path / "volume.img").string();
  const std::filesystem::path mountPoint = scratch_.path / "mnt";
  std::filesystem::create_directory(mountPoint);
  if (!runCommand("truncate -s 16M '" + image + "' && mkfs.exfat '" + image + "'", output)) {
    skipReason = "mkfs.exfat could not make an image";
  } else if (!runCommand("losetup -f --show '" + image + "'", loopDevice_)) {
    loopDevice_.clear();
    skipReason = "no loop device is free (exfat-fuse mounts as root only from a block device)";
  } else if (!runCommand("mount.exfat-fuse '" + loopDevice_ + "' '" + mountPoint.string() + "'", output)) {
    skipReason = "mount.exfat-fuse could not mount the image";
  } else {
    path = mountPoint;
  }
}

ExfatVolume::~ExfatVolume() {
  std::string output;
  if (!path.empty()) runCommand("umount '" + path.string() + "'", output);
  if (!loopDevice_.empty()) runCommand("losetup -d '" + loopDevice_ + "'", output);
}

BindfsVolume::BindfsVolume() {
  std::string output;
  skipReason = fuseMissing();
  if (!skipReason.empty()) return;
  if (!runCommand("command -v bindfs", output)) {
    skipReason = "bindfs is missing (Debian: bindfs)";
    return;
  }
  const std::filesystem::path source = scratch_.path / "source";
  const std::filesystem::path mountPoint = scratch_.path / "mnt";
  std::filesystem::create_directory(source);
  std::filesystem::create_directory(mountPoint);
  if (!runCommand("bindfs '" + source.string() + "' '" + mountPoint.string() + "'", output)) {
    skipReason = "bindfs could not mount a folder";
  } else {
    path = mountPoint;
  }
}

BindfsVolume::~BindfsVolume() {
  std::string output;
  if (!path.empty()) runCommand("umount '" + path.string() + "'", output);
}

}  // namespace tolbrisk::testing
