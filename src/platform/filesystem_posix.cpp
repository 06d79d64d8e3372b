#include "common/folder_listing.h"
#include "tolbrisk/platform/filesystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <climits>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tolbrisk/platform/text_encoding.h"
#include "unit_case_posix.h"

namespace tolbrisk {
namespace {

std::u16string systemReason(int err) {
  char buffer[256];
  return decodeUtf8Lossless(strerror_r(err, buffer, sizeof buffer));
}

MoveResult failedMove(int err) {
  return {MoveStatus::Failed, systemReason(err)};
}

// The bytes of a joined path, as the system calls take it.
std::string systemPath(std::u16string_view folder, std::u16string_view name) {
  return encodeUtf8Lossless(joinPath(folder, name));
}

bool isDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// The kind of one directory entry, from d_type where the file system fills it in; only links
// and file systems that leave d_type unknown cost a stat. enter is set for a real folder.
EntryKind entryKindOf(int folderFd, const dirent& entry, bool& enter) {
  unsigned char type = entry.d_type;
  struct stat st {};
  if (type == DT_UNKNOWN && fstatat(folderFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
  }
  enter = type == DT_DIR;
  if (type == DT_DIR) return EntryKind::Folder;
  if (type == DT_LNK && fstatat(folderFd, entry.d_name, &st, 0) == 0 && S_ISDIR(st.st_mode)) {
    return EntryKind::Folder;
  }
  return EntryKind::File;
}

}  // namespace

bool readOneFolder(Listing& listing, const std::u16string& path, std::uint32_t folderIndex,
                   std::vector<std::u16string>* pending) {
  DIR* dir = opendir(encodeUtf8Lossless(path).c_str());
  if (dir == nullptr) {
    listing.failures.push_back({path, systemReason(errno)});
    return false;
  }

  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    if (isDot(entry->d_name)) continue;
    bool enter = false;
    const EntryKind kind = entryKindOf(dirfd(dir), *entry, enter);
    // Straight into the arena: a million names cost no allocation each.
    const size_t nameOffset = listing.names.size();
    appendUtf16Lossless(entry->d_name, listing.names);
    const std::u16string_view name = std::u16string_view(listing.names).substr(nameOffset);
    listing.entries.push_back({folderIndex, static_cast<std::uint32_t>(nameOffset),
                               static_cast<std::uint16_t>(name.size()), kind});
    if (enter && pending != nullptr) pending->push_back(joinPath(path, name));
    errno = 0;
  }
  if (errno != 0) listing.failures.push_back({path, systemReason(errno)});
  closedir(dir);
  return true;
}

std::u16string_view pathSeparators() {
  return u"/";
}

std::u16string joinPath(std::u16string_view folderPath, std::u16string_view name) {
  std::u16string path(folderPath);
  if (path.empty() || path.back() != u'/') path.push_back(u'/');
  path += name;
  return path;
}

const char16_t* systemNameProblem(std::u16string_view) {
  return nullptr;  // whatever the file system creates, the programs here can open
}

bool nameFitsOnDisk(std::u16string_view name) {
  // No unit takes more than three bytes, nor less than one: most names need no encoding.
  if (name.size() * 3 <= NAME_MAX) return true;
  if (name.size() > NAME_MAX) return false;
  thread_local std::string bytes;
  bytes.clear();
  appendUtf8Lossless(name, bytes);
  return bytes.size() <= NAME_MAX;
}

std::u16string nameTooLongReason() {
  return systemReason(ENAMETOOLONG);
}

std::optional<std::u16string> storedFormIfOther(std::u16string_view name) {
  // Only lone surrogates can spell bytes in more than one way; a text without them is stored
  // and listed back as it is.
  if (std::none_of(name.begin(), name.end(), [](char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }))
    return std::nullopt;
  std::u16string stored = decodeUtf8Lossless(encodeUtf8Lossless(name));
  if (stored == name) return std::nullopt;
  return stored;
}

bool isDirectory(std::u16string_view path) {
  struct stat st {};
  return stat(encodeUtf8Lossless(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool entryExists(std::u16string_view path) {
  struct stat st {};
  return lstat(encodeUtf8Lossless(path).c_str(), &st) == 0;
}

FolderLookup findFolder(std::u16string_view path) {
  char* real = realpath(encodeUtf8Lossless(path).c_str(), nullptr);
  if (real == nullptr) {
    if (errno == ENOENT || errno == ENOTDIR) return {FolderStatus::NotFound, {}, {}};
    if (errno == EACCES) return {FolderStatus::NoAccess, {}, {}};
    return {FolderStatus::Failed, {}, systemReason(errno)};
  }
  FolderLookup found{FolderStatus::Found, decodeUtf8Lossless(real), {}};
  // Opened as the listing opens it, so that a folder it could not read is told apart here.
  const int folder = open(real, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::free(real);
  if (folder >= 0) {
    close(folder);
    return found;
  }
  if (errno == ENOTDIR) return {FolderStatus::NotAFolder, {}, {}};
  if (errno == EACCES) return {FolderStatus::NoAccess, {}, {}};
  return {FolderStatus::Failed, {}, systemReason(errno)};
}

MoveFolder openMoveFolder(std::u16string_view path) {
  return {std::u16string(path), open(encodeUtf8Lossless(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)};
}

void closeMoveFolder(MoveFolder& folder) {
  if (folder.handle >= 0) close(static_cast<int>(folder.handle));
  folder.handle = -1;
}

MoveResult moveEntry(const MoveFolder& moveFolder, std::u16string_view name, std::u16string_view newName) {
  // Relative to the open folder; by full paths where it did not open, so that a failure is the
  // move's own, with its own reason.
  const bool byPath = moveFolder.handle < 0;
  const int folder = byPath ? AT_FDCWD : static_cast<int>(moveFolder.handle);
  const std::string from = byPath ? systemPath(moveFolder.path, name) : encodeUtf8Lossless(name);
  const std::string to = byPath ? systemPath(moveFolder.path, newName) : encodeUtf8Lossless(newName);
  if (renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0)
    return {MoveStatus::Moved, {}};
  if (errno == EEXIST) return {MoveStatus::TargetExists, {}};
  if (errno != EINVAL && errno != ENOSYS) return failedMove(errno);

  // The file system refuses the flag; a hard link claims the new name just as atomically.
  if (linkat(folder, from.c_str(), folder, to.c_str(), 0) == 0) {
    if (unlinkat(folder, from.c_str(), 0) == 0) return {MoveStatus::Moved, {}};
    const int err = errno;
    unlinkat(folder, to.c_str(), 0);
    return failedMove(err);
  }
  if (errno == EEXIST) return {MoveStatus::TargetExists, {}};
  if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return failedMove(errno);

  // No hard links either (FAT and the like): here the test and the move are two steps.
  struct stat st {};
  if (fstatat(folder, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return {MoveStatus::TargetExists, {}};
  if (renameat(folder, from.c_str(), folder, to.c_str()) == 0) return {MoveStatus::Moved, {}};
  return failedMove(errno);
}

bool isSameEntry(std::u16string_view folderPath, std::u16string_view name, std::u16string_view otherName) {
  struct stat a {
  }, b{};
  return lstat(systemPath(folderPath, name).c_str(), &a) == 0 &&
         lstat(systemPath(folderPath, otherName).c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

std::u16string changeLetterCase(std::u16string_view name, LetterCase letterCase) {
  std::u16string changed(name);
  for (char16_t& c : changed) c = changeUnitCase(c, letterCase);
  return changed;
}

}  // namespace tolbrisk
