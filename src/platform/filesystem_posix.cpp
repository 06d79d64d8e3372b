#include "common/folder_listing.h"
#include "common/upcase_table.h"
#include "tolbrisk/platform/filesystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <climits>
#include <ctime>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>

#include "posix_error.h"
#include "tolbrisk/platform/move_record.h"
#include "tolbrisk/platform/text_encoding.h"

namespace tolbrisk {
namespace {

MoveResult failedMove(int err) {
  return {MoveStatus::Failed, systemReason(err), false, err == ENOENT};
}

// The bytes of a joined path, as the system calls take it.
std::string systemPath(std::u16string_view folder, std::u16string_view name) {
  return encodeUtf8Lossless(joinPath(folder, name));
}

bool isDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace

using VolumeKind = decltype(statfs::f_type);

struct VolumeMemory {
  dev_t device = 0;
  VolumeKind kind = 0;  // 0 where the system does not say
  // Learned by the moves, which the workers of -j make at once.
  std::atomic<bool> noReplaceRefused{false};  // renameat2 refused RENAME_NOREPLACE
  std::atomic<bool> linksRefused{false};
  std::atomic<bool> linksTaken{false};    // a file was linked: files move through a name of our own
  std::atomic<bool> mknodRefused{false};  // a plain file is claimed by open instead
  // Learned in one folder where every folder of the volume answers alike: -1 while not known,
  // else 1 where it ignores letter case and 0 where it respects it.
  std::atomic<signed char> ignoresLetterCase{-1};
};

namespace {

// The volume of an open folder on device: asked of the system once per device in a run, as the
// volume's kind is a request of its own every time.
VolumeMemory* volumeOf(int folder, dev_t device) {
  static std::deque<VolumeMemory> volumes;  // addresses stay valid as it grows
  static std::mutex volumesLock;            // the workers of -j hold folders at once
  const std::lock_guard<std::mutex> hold(volumesLock);
  for (VolumeMemory& volume : volumes) {
    if (volume.device == device) return &volume;
  }
  struct statfs fs {};
  VolumeMemory& volume = volumes.emplace_back();
  volume.device = device;
  volume.kind = fstatfs(folder, &fs) == 0 ? fs.f_type : 0;
  return &volume;
}

// The same, where the folder's device is not known yet: a stat, which a FUSE or network volume
// mostly answers from what the kernel holds.
VolumeMemory* volumeOf(int folder) {
  struct stat st {};
  if (fstat(folder, &st) != 0) return nullptr;
  return volumeOf(folder, st.st_dev);
}

// Volumes whose folders all ignore letter case alike, or all respect it: one folder's answer is
// the volume's.
bool caseAlikeInEveryFolder(VolumeKind kind) {
  switch (kind) {
    case MSDOS_SUPER_MAGIC:
    case EXFAT_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case ISOFS_SUPER_MAGIC:
    case UDF_SUPER_MAGIC:
    case 0x5346544e:  // NTFS (ntfs-3g through its own kind, the kernel's ntfs and ntfs3)
    case 0x7366746e:
    case 0x482b:  // HFS+
      return true;
    default:
      return false;
  }
}

// Whether the open folder ignores letter case, where its volume says so without a file made.
std::optional<bool> letterCaseOfFolder(int folder, const VolumeMemory* volume) {
  if (volume == nullptr) return std::nullopt;
  switch (volume->kind) {
    case BTRFS_SUPER_MAGIC:
      return false;
    // These ignore case only in folders flagged so (and only where the kernel can fold case).
    case EXT4_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case F2FS_SUPER_MAGIC:
      break;
    default: {
      const signed char known = volume->ignoresLetterCase;
      return known < 0 ? std::nullopt : std::optional<bool>(known != 0);
    }
  }
  int flags = 0;
  if (ioctl(folder, FS_IOC_GETFLAGS, &flags) != 0) return std::nullopt;
  return (flags & FS_CASEFOLD_FL) != 0;
}

// The kind of one directory entry, from its type where the file system fills it in; only links
// and file systems that leave the type unknown cost a stat. enter is set for a real folder.
EntryKind entryKindOf(int folderFd, unsigned char type, const char* name, bool& enter) {
  struct stat st;  // filled by fstatat where it is read
  if (type == DT_UNKNOWN && fstatat(folderFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
  }
  enter = type == DT_DIR;
  if (type == DT_DIR) return EntryKind::Folder;
  if (type == DT_LNK && fstatat(folderFd, name, &st, 0) == 0 && S_ISDIR(st.st_mode)) {
    return EntryKind::Folder;
  }
  return EntryKind::File;
}

// Room for what a big folder listed first lists, made from its size on disk before it is read,
// so that its names are not copied and their memory touched again each time the arena doubles.
// A folder takes at least a byte on disk for each byte of its names and a dozen for each entry
// on the usual volumes; room asked for but never filled costs no memory, and where the guess is
// short the arena grows on as usual. Only the first folder: the later ones of a tree get room
// from the folders listed before them (makeRoomForRestOfTree).
void makeRoomForFirstFolder(Listing& listing, off_t folderBytes) {
  const auto bytes = static_cast<size_t>(std::max<off_t>(folderBytes, 0));
  listing.names.reserve(bytes);
  listing.entries.reserve(bytes / 16);
}

}  // namespace

namespace {

FolderOpen openedFolder(int handle) {
  struct stat st {};
  if (fstat(handle, &st) != 0) {
    const int err = errno;
    close(handle);
    return {kNoHandle, false, systemReason(err), {}};
  }
  return {
      handle, false, {}, {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)}};
}

}  // namespace

FolderOpen openFolderByPath(std::u16string_view path) {
  const int handle = open(encodeUtf8Lossless(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return {kNoHandle, false, systemReason(errno), {}};
  return openedFolder(handle);
}

// One name, with no '/' and never "..", so O_NOFOLLOW refuses the only link on the way: the
// kernel's resolve-beneath flags would guard nothing more, and cost a fallback where it lacks them.
FolderOpen openSubfolder(std::intptr_t parent, std::u16string_view name, std::u16string_view) {
  const int handle = openat(static_cast<int>(parent), encodeUtf8Lossless(name).c_str(),
                            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (handle >= 0) return openedFolder(handle);
  const int err = errno;
  // Gone, a link (ELOOP), or no folder (ENOTDIR): the name no longer leads to the folder listed.
  return {kNoHandle, err == ENOENT || err == ELOOP || err == ENOTDIR, systemReason(err), {}};
}

void closeFolder(std::intptr_t handle) {
  if (handle != kNoHandle) close(static_cast<int>(handle));
}

std::intptr_t duplicateFolder(std::intptr_t handle) {
  const int copy = fcntl(static_cast<int>(handle), F_DUPFD_CLOEXEC, 0);
  return copy >= 0 ? copy : kNoHandle;
}

namespace {

// The name is looked up as an open of it would look it up, so a cached entry is trusted exactly
// as far as an open trusts it; but only its inode is asked for, which never needs attributes
// fetched again: AT_STATX_DONT_SYNC lets FUSE and NFS answer from the kernel's caches, where an
// open and the look at its identity cost a round trip each, and a third to close.
FolderCheck checkFolderAt(int at, std::u16string_view name, int flags, const FolderIdentity& identity) {
  struct statx found {};
  if (statx(at, encodeUtf8Lossless(name).c_str(), flags | AT_STATX_DONT_SYNC, STATX_INO, &found) != 0) {
    // Under a name alone, as openSubfolder tells: gone, or no folder on the way.
    const bool gone = (flags & AT_SYMLINK_NOFOLLOW) != 0 && (errno == ENOENT || errno == ENOTDIR);
    return gone ? FolderCheck::Changed : FolderCheck::Unknown;
  }
  if ((found.stx_mask & STATX_INO) == 0) return FolderCheck::Unknown;
  const FolderIdentity now{makedev(found.stx_dev_major, found.stx_dev_minor), found.stx_ino};
  return now == identity ? FolderCheck::Same : FolderCheck::Changed;
}

}  // namespace

FolderCheck checkFolderByPath(std::u16string_view path, const FolderIdentity& identity) {
  return checkFolderAt(AT_FDCWD, path, 0, identity);
}

// A link at the name is an entry of its own, never the folder: not followed.
FolderCheck checkSubfolder(std::intptr_t parent, std::u16string_view name, const FolderIdentity& identity) {
  return checkFolderAt(static_cast<int>(parent), name, AT_SYMLINK_NOFOLLOW, identity);
}

void readOneFolder(Listing& listing, ListedFolder& folder, std::uint32_t folderIndex, std::intptr_t handle,
                   std::vector<PendingFolder>* pending) {
  const std::u16string& path = folder.path;
  const int dir = static_cast<int>(handle);
  makeRoomForRestOfTree(listing, folderIndex, pending != nullptr ? pending->size() : 0);

  // Names are decoded straight into the arena, which grows a chunk at a time, so that a million
  // names cost no allocation and no zeroing each; the rest of the last chunk goes at the end.
  // A chunk, room for a few names of the longest (255 bytes), is copied from zeros, at memory
  // speed, where a resize would set it unit by unit.
  constexpr size_t kNamesChunk = 1024;
  static constexpr char16_t kZeros[kNamesChunk] = {};
  std::u16string& names = listing.names;
  size_t namesEnd = names.size();
  // The entries are read many to a call, straight from the system's records.
  alignas(dirent64) char records[64 * 1024];
  ssize_t filled = 0;
  for (bool first = true; (filled = getdents64(dir, records, sizeof records)) > 0; first = false) {
    // Records past half the room at the first read: a big folder, whose size tells the room its
    // names and entries take. A small one costs no look at its size.
    if (first && listing.entries.empty() && filled > static_cast<ssize_t>(sizeof records / 2)) {
      struct stat folderStat {};
      if (fstat(dir, &folderStat) == 0) makeRoomForFirstFolder(listing, folderStat.st_size);
    }
    for (ssize_t at = 0; at < filled;) {
      const auto* entry = reinterpret_cast<const dirent64*>(records + at);
      at += entry->d_reclen;
      if (isDot(entry->d_name)) continue;
      bool enter = false;
      const EntryKind kind = entryKindOf(dir, entry->d_type, entry->d_name, enter);
      const std::string_view bytes(entry->d_name);
      // No byte decodes to more than one unit.
      if (names.size() - namesEnd < bytes.size()) names.append(kZeros, kNamesChunk);
      const size_t nameOffset = namesEnd;
      namesEnd = static_cast<size_t>(writeUtf16Lossless(bytes, names.data() + nameOffset) - names.data());
      const std::u16string_view name(names.data() + nameOffset, namesEnd - nameOffset);
      listing.entries.push_back({folderIndex, static_cast<std::uint32_t>(nameOffset),
                                 static_cast<std::uint16_t>(name.size()), kind});
      if (enter && pending != nullptr) {
        pending->push_back({joinPath(path, name), folderIndex, static_cast<std::uint32_t>(nameOffset),
                            static_cast<std::uint16_t>(name.size())});
      }
    }
  }
  if (filled < 0) listing.failures.push_back({path, systemReason(errno)});
  names.resize(namesEnd);
  // Asked while the folder is open: a preview then need not open it again to know.
  // The device is the folder's identity's, found when it was opened.
  folder.ignoresLetterCase =
      letterCaseOfFolder(dir, volumeOf(dir, static_cast<dev_t>(folder.identity.volume)));
}

std::u16string_view pathSeparators() {
  return u"/";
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
  if (!holdsSurrogate(name)) return std::nullopt;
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

namespace {

bool renamesWithoutReplacing(decltype(statfs::f_type) kind) {
  switch (kind) {
    case EXT4_SUPER_MAGIC:  // ext2 and ext3 too, by the same driver
    case TMPFS_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case XFS_SUPER_MAGIC:
    case F2FS_SUPER_MAGIC:
      return true;
    default:
      return false;
  }
}

}  // namespace

MoveFolder moveFolderOf(std::u16string_view path, std::intptr_t handle, const FolderIdentity& identity) {
  VolumeMemory* volume =
      handle >= 0 ? volumeOf(static_cast<int>(handle), static_cast<dev_t>(identity.volume)) : nullptr;
  return {std::u16string(path), handle, volume != nullptr && renamesWithoutReplacing(volume->kind), volume};
}

MoveFolder openMoveFolder(std::u16string_view path) {
  // Opened for reading (the pass has listed it), so that its flags can be asked of it as well.
  const int handle = open(encodeUtf8Lossless(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  VolumeMemory* volume = handle >= 0 ? volumeOf(handle) : nullptr;
  return {std::u16string(path), handle, volume != nullptr && renamesWithoutReplacing(volume->kind), volume};
}

void closeMoveFolder(MoveFolder& folder) {
  if (folder.handle >= 0) close(static_cast<int>(folder.handle));
  folder.handle = -1;
}

namespace {

struct MoveNames {
  int folder;
  const char* from;  // each ended by a NUL, in a buffer kept from move to move
  const char* to;
  VolumeMemory* volume;
};

// The bytes of text and a NUL, written into buffer, which keeps its size from move to move, so
// that a name is encoded with no room set ahead of it.
const char* systemName(std::u16string_view text, std::string& buffer) {
  const size_t room = 3 * text.size() + 1;  // no unit makes more than three bytes
  if (buffer.size() < room) buffer.resize(room);
  *writeUtf8Lossless(text, buffer.data()) = '\0';
  return buffer.data();
}

// Names relative to the open folder; by full paths where it did not open, so that a failure is
// the move's own, with its own reason. A thread makes one move at a time, so a run of refused
// moves allocates nothing.
const MoveNames& moveNames(const MoveFolder& moveFolder, std::u16string_view name,
                           std::u16string_view newName) {
  thread_local MoveNames names{};
  thread_local std::string fromBytes, toBytes;
  names.volume = moveFolder.volume;
  if (moveFolder.handle < 0) {
    names.folder = AT_FDCWD;
    names.from = systemName(joinPath(moveFolder.path, name), fromBytes);
    names.to = systemName(joinPath(moveFolder.path, newName), toBytes);
  } else {
    names.folder = static_cast<int>(moveFolder.handle);
    names.from = systemName(name, fromBytes);
    names.to = systemName(newName, toBytes);
  }
  return names;
}

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the new name is another name of the file (a hard link, as a run stopped between its
// link and its unlink leaves), tested only where the target has more than one name.
bool isSecondName(const MoveNames& names) {
  struct stat source {
  }, target{};
  return fstatat(names.folder, names.to, &target, AT_SYMLINK_NOFOLLOW) == 0 && target.st_nlink > 1 &&
         fstatat(names.folder, names.from, &source, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(source, target);
}

// The first word of a small system file (by plain reads: no stream library in the program).
std::string firstWord(const char* path) {
  char text[128] = {};
  const int file = open(path, O_RDONLY | O_CLOEXEC);
  if (file < 0) return {};
  const ssize_t got = read(file, text, sizeof text - 1);
  close(file);
  std::string word(text, static_cast<size_t>(std::max<ssize_t>(got, 0)));
  return word.substr(0, word.find_first_of(" \n"));
}

// Who this run is, as its records say.
const MoveRecordWriter& thisRun() {
  static const MoveRecordWriter writer = [] {
    MoveRecordWriter made;
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0) made.host = host;
    made.boot = firstWord("/proc/sys/kernel/random/boot_id");
    made.process = static_cast<std::uint64_t>(getpid());
    return made;
  }();
  return writer;
}

std::int64_t secondsNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME_COARSE, &now);  // read from memory, no system call
  return now.tv_sec;
}

// The record of the move under way in the folder in work (move_record.h), made at its first move
// that takes more than one step; and the name its old names go aside to for the instant they are
// removed, found free once for the folder.
struct FolderRecord {
  int folder = -1;
  int file = -1;  // -1 where none could be made: the moves go on unrecorded
  std::string name;
  size_t intentAt = 0;
  std::string aside;
};
thread_local FolderRecord record;

void makeRecord(int folder) {
  record = FolderRecord{};
  record.folder = folder;
  for (unsigned n = 0; n < 100; ++n) {
    std::string name = ".tolbrisk-";
    name.append(std::to_string(thisRun().process));
    if (n > 0) name.append("-").append(std::to_string(n));
    name.append(".moves");
    const int file = openat(folder, name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (file < 0 && errno == EEXIST) continue;
    if (file < 0) return;
    record.file = file;
    record.name = std::move(name);
    return;
  }
}

// Says which move is under way, before its first step: one write, over the intent before it.
void recordIntent(const MoveNames& names, MoveStep step, std::string_view aside = {}) {
  if (names.folder == AT_FDCWD) return;  // moves by full path: no folder of ours to record in
  if (record.folder != names.folder) makeRecord(names.folder);
  if (record.file < 0) return;
  // The record's start goes with its first intent, in the same write; an empty record (the run
  // stopped before it) tells of no move.
  std::string bytes = record.intentAt == 0 ? encodeMoveRecordStart(thisRun()) : std::string();
  const size_t at = record.intentAt;
  if (at == 0) record.intentAt = bytes.size();
  bytes += encodeMoveIntent(step, secondsNow(), names.from, names.to, aside);
  if (pwrite(record.file, bytes.data(), bytes.size(), static_cast<off_t>(at)) < 0) {
    // Nothing a later run could read: better no record than a stale one.
    close(record.file);
    unlinkat(record.folder, record.name.c_str(), 0);
    record.file = -1;
  }
}

// The refused claim or link made nothing: no later run may take the existing name for ours.
void recordNoMove(const MoveNames& names) {
  if (record.folder == names.folder && record.file >= 0) recordIntent(names, MoveStep::None);
}

// A free name of this run's own in the folder, for the instant an old name is removed.
const std::string& asideName(int folder) {
  if (record.folder != folder) makeRecord(folder);
  for (unsigned n = 0; record.aside.empty(); ++n) {
    std::string name =
        ".tolbrisk-" + std::to_string(thisRun().process) + "-" + std::to_string(n) + ".removing";
    struct stat st {};
    if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) record.aside = std::move(name);
  }
  return record.aside;
}

struct Removal {
  MoveResult result;
  bool oldNameUntouched = false;  // when Failed: the old name is as it was
};

// Removes the old name of a file that the new name holds too, unless another program has saved
// another file under the old name since. A look at the old name and an unlink after it are not
// enough: a save under way when we look (waiting on the folder's lock, its rename not yet done)
// shows the old file, and the unlink then removes the saved one. So the old name is renamed
// aside, in one atomic step, to a name of our own: what arrives there is what the old name held
// at that instant, and it is removed only if it is the file that was linked; another program's
// file goes back under the old name, by a link that never replaces a newer one.
Removal removeOldName(const MoveNames& names, const std::string& aside) {
  if (renameat(names.folder, names.from, names.folder, aside.c_str()) != 0) {
    // ENOENT: another program moved or removed the old name, and the file has only its new one.
    if (errno == ENOENT) return {{MoveStatus::Moved, {}}};
    return {failedMove(errno), true};
  }
  struct stat linked {
  }, arrived{};
  const bool linkedFile = fstatat(names.folder, names.to, &linked, AT_SYMLINK_NOFOLLOW) == 0 &&
                          fstatat(names.folder, aside.c_str(), &arrived, AT_SYMLINK_NOFOLLOW) == 0 &&
                          sameFile(linked, arrived);
  if (linkedFile) {
    if (unlinkat(names.folder, aside.c_str(), 0) == 0) return {{MoveStatus::Moved, {}}};
    const std::u16string reason =
        u"could not remove its second name " + decodeUtf8Lossless(aside) + u": " + systemReason(errno);
    record.aside.clear();  // it holds a name still: the next move takes another
    return {{MoveStatus::Failed, reason}};
  }
  if (linkat(names.folder, aside.c_str(), names.folder, names.from, 0) == 0 &&
      unlinkat(names.folder, aside.c_str(), 0) == 0) {
    return {{MoveStatus::OldNameTaken, {}}};
  }
  // Yet another file holds the old name now: the one that arrived aside stays there.
  const std::u16string kept = decodeUtf8Lossless(aside);
  record.aside.clear();
  return {{MoveStatus::OldNameTaken, u"the file saved under the old name before is kept as " + kept}};
}

// Makes newName an empty file of ours, exclusively, which such file systems honour: by mknodat
// in one call where the volume takes it, else by open and close.
int claimName(const MoveNames& names) {
  if (names.volume == nullptr || !names.volume->mknodRefused) {
    if (mknodat(names.folder, names.to, S_IFREG | 0600, 0) == 0) return 0;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EINVAL) return errno;
    if (names.volume != nullptr) names.volume->mknodRefused = true;
  }
  const int claim =
      openat(names.folder, names.to, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (claim < 0) return errno;
  close(claim);
  return 0;
}

// Where neither RENAME_NOREPLACE nor hard links are there (FAT and the like, often through
// FUSE): newName is claimed first by an empty file of ours, and the rename then replaces nothing
// but that. The record written first tells a later run that the empty file is ours.
// A folder replaces no file but may replace an empty folder: it claims its new name by an empty
// folder of ours.
MoveResult moveFolderOntoClaim(const MoveNames& names) {
  if (mkdirat(names.folder, names.to, 0700) != 0)
    return errno == EEXIST ? MoveResult{MoveStatus::TargetExists, {}} : failedMove(errno);
  if (renameat(names.folder, names.from, names.folder, names.to) == 0) return {MoveStatus::Moved, {}};
  const int err = errno;
  unlinkat(names.folder, names.to, AT_REMOVEDIR);
  return failedMove(err);
}

MoveResult moveOntoClaim(const MoveNames& names) {
  recordIntent(names, MoveStep::Claim);
  const int err = claimName(names);
  if (err == EEXIST) {
    recordNoMove(names);
    return {MoveStatus::TargetExists, {}};
  }
  if (err != 0) return failedMove(err);
  if (renameat(names.folder, names.from, names.folder, names.to) == 0) {
    return {MoveStatus::Moved, {}};
  }
  const int renameErr = errno;
  unlinkat(names.folder, names.to, 0);
  // ENOTDIR: what is moved is a folder, which cannot replace the file that claimed its name.
  if (renameErr == ENOTDIR) return moveFolderOntoClaim(names);
  return failedMove(renameErr);
}

// The number that makes this run's moving names its own (move_record.h): drawn at random, as a
// process number is taken again by later runs, and moved on wherever a name is left behind, so
// that no name of the number is ever in use twice.
std::atomic<std::size_t> movingRun = [] {
  unsigned random = 0;
  if (getrandom(&random, sizeof random, GRND_NONBLOCK) != sizeof random) {
    random = static_cast<unsigned>(getpid()) ^ static_cast<unsigned>(time(nullptr));
  }
  return static_cast<std::size_t>(random);
}();

// The moving name for the move as the system takes it, or nothing where it would be too long or
// read back as other names.
const char* movingSystemName(std::u16string_view name, std::u16string_view newName) {
  thread_local std::string bytes;
  const std::u16string moving = movingName(movingRun, name, newName);
  if (!nameFitsOnDisk(moving) || storedFormIfOther(moving)) return nullptr;
  return systemName(moving, bytes);
}

// The file stays under its moving name, which must then never be taken again.
MoveResult keptAs(const char* moving, std::u16string_view why) {
  ++movingRun;
  return {MoveStatus::Failed, std::u16string(why) + u"; it is kept as " + decodeUtf8Lossless(moving)};
}

// Back from the moving name to the old one, replacing nothing: by a link, else (a folder, or a
// file the system will not link for us) onto a claim of the old name.
MoveResult putBack(const MoveNames& names, const char* moving) {
  constexpr std::u16string_view kOldNameTaken =
      u"another program saved a new file under its old name meanwhile";
  if (linkat(names.folder, moving, names.folder, names.from, 0) == 0) {
    if (unlinkat(names.folder, moving, 0) == 0 || errno == ENOENT) return {MoveStatus::Moved, {}};
    return keptAs(moving, u"could not remove its second name: " + systemReason(errno));
  }
  const int err = errno;
  if (err == EEXIST) return keptAs(moving, kOldNameTaken);
  if (err != EPERM && err != EOPNOTSUPP && err != EMLINK) return keptAs(moving, systemReason(err));
  const MoveResult move = moveOntoClaim({names.folder, moving, names.from, names.volume});
  if (move.status == MoveStatus::TargetExists) {
    return keptAs(moving, kOldNameTaken);
  }
  if (move.status == MoveStatus::Failed) return keptAs(moving, move.reason);
  return move;
}

// Where the volume is known to take links. The old name is renamed to this run's moving name,
// which is linked to the new name (refused where that is taken) and removed: the rename takes
// whatever the old name holds in one atomic step and the old name is never touched again, so a
// file another program saves there meanwhile is neither replaced nor removed, and no look is
// needed at what was moved. The moving name needs no look first either: no other program makes
// such names, no other run makes names of this run's number, and a name of it left behind moves
// the number on. A run stopped midway leaves the moving name, which says both names.
MoveResult moveThroughOwnName(const MoveNames& names, const char* moving) {
  if (renameat(names.folder, names.from, names.folder, moving) != 0) return failedMove(errno);
  if (linkat(names.folder, moving, names.folder, names.to, 0) == 0) {
    // Gone already: the next run's settling took it, as the file had both names.
    if (unlinkat(names.folder, moving, 0) == 0 || errno == ENOENT) return {MoveStatus::Moved, {}};
    return keptAs(moving, u"could not remove its second name: " + systemReason(errno));
  }
  const int err = errno;
  // Gone: another run's settling took it on, while this one was between its steps.
  if (err == ENOENT) return failedMove(err);
  MoveResult refused{err == EEXIST ? MoveStatus::TargetExists : MoveStatus::Failed, systemReason(err)};
  if (err == EPERM || err == EOPNOTSUPP || err == EMLINK) {
    // The volume has taken a link: the refusal is the entry's own (a folder, a file of another
    // owner where the system protects links, too many links), and it goes on onto a claim.
    refused = moveOntoClaim({names.folder, moving, names.to, names.volume});
    if (refused.status == MoveStatus::Moved || refused.sourceMissing) return refused;
  }
  const MoveResult back = putBack(names, moving);
  const bool taken = refused.status == MoveStatus::TargetExists;
  if (back.status != MoveStatus::Moved) {
    return {MoveStatus::Failed,
            (taken ? u"its new name is taken" : refused.reason) + u", and " + back.reason};
  }
  if (taken) return {MoveStatus::TargetExists, {}, isSecondName(names)};
  return {MoveStatus::Failed, refused.reason};
}

bool refusedAlready(const VolumeMemory* volume, std::atomic<bool> VolumeMemory::*refused) {
  return volume != nullptr && volume->*refused;
}

void rememberRefusal(VolumeMemory* volume, std::atomic<bool> VolumeMemory::*refused) {
  if (volume != nullptr) volume->*refused = true;
}

}  // namespace

// Each way a volume refuses is tried once in a run: the first refusal settles it for the device.
MoveResult moveEntry(const MoveFolder& moveFolder, std::u16string_view name, std::u16string_view newName) {
  const MoveNames& names = moveNames(moveFolder, name, newName);
  if (!refusedAlready(names.volume, &VolumeMemory::noReplaceRefused)) {
    if (renameat2(names.folder, names.from, names.folder, names.to, RENAME_NOREPLACE) == 0) {
      return {MoveStatus::Moved, {}};
    }
    if (errno == EEXIST) {
      return {MoveStatus::TargetExists, {}, !moveFolder.renamesWithoutLinks && isSecondName(names)};
    }
    if (errno != EINVAL && errno != ENOSYS) return failedMove(errno);
    rememberRefusal(names.volume, &VolumeMemory::noReplaceRefused);
  }
  if (!refusedAlready(names.volume, &VolumeMemory::linksRefused)) {
    if (names.volume != nullptr && names.volume->linksTaken && names.folder != AT_FDCWD) {
      if (const char* moving = movingSystemName(name, newName)) return moveThroughOwnName(names, moving);
    }
    // The file system refuses the flag; a hard link claims the new name just as atomically.
    // Learned here, at the first file: moving a file through a name of our own first would leave
    // it there where the volume then refuses links and the old name has been taken meanwhile.
    const std::string& aside = names.folder == AT_FDCWD ? std::string() : asideName(names.folder);
    recordIntent(names, MoveStep::Link, aside);
    if (linkat(names.folder, names.from, names.folder, names.to, 0) == 0) {
      if (names.volume != nullptr) names.volume->linksTaken = true;
      // The same name aside for every move of the folder: each removes it before the next.
      const std::string removedAs =
          names.folder == AT_FDCWD ? std::string(names.from) + ".tolbrisk-removing" : aside;
      const Removal removal = removeOldName(names, removedAs);
      if (removal.oldNameUntouched) unlinkat(names.folder, names.to, 0);
      return removal.result;
    }
    const int err = errno;
    if (err == EEXIST || err == EPERM || err == EOPNOTSUPP || err == EMLINK) recordNoMove(names);
    if (err == EEXIST) return {MoveStatus::TargetExists, {}, isSecondName(names)};
    if (err != EPERM && err != EOPNOTSUPP && err != EMLINK) return failedMove(err);
    // Too many links is the file's own limit, not the volume's.
    if (err != EMLINK) rememberRefusal(names.volume, &VolumeMemory::linksRefused);
  }
  return moveOntoClaim(names);
}

MoveResult finishLinkedMove(const MoveFolder& moveFolder, std::u16string_view name,
                            std::u16string_view newName) {
  const MoveNames& names = moveNames(moveFolder, name, newName);
  if (names.folder == AT_FDCWD) {
    return removeOldName(names, std::string(names.from) + ".tolbrisk-removing").result;
  }
  const std::string& aside = asideName(names.folder);
  recordIntent(names, MoveStep::Link, aside);
  return removeOldName(names, aside).result;
}

void endFolderMoves(const MoveFolder& folder) {
  if (record.folder != static_cast<int>(folder.handle) || folder.handle < 0) return;
  if (record.file >= 0) {
    close(record.file);
    unlinkat(record.folder, record.name.c_str(), 0);
  }
  record = FolderRecord{};
}

EntryFacts entryFacts(const MoveFolder& folder, std::u16string_view name) {
  const MoveNames& names = moveNames(folder, name, u"");
  struct stat st {};
  if (fstatat(names.folder, names.from, &st, AT_SYMLINK_NOFOLLOW) != 0) return {};
  return {true,
          S_ISREG(st.st_mode),
          static_cast<std::uint64_t>(st.st_size),
          static_cast<std::uint64_t>(st.st_nlink),
          static_cast<std::uint64_t>(st.st_dev),
          static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_mtime)};
}

std::optional<std::u16string> removeEntry(const MoveFolder& folder, std::u16string_view name) {
  const MoveNames& names = moveNames(folder, name, u"");
  if (unlinkat(names.folder, names.from, 0) == 0) return std::nullopt;
  return systemReason(errno);
}

MoveResult moveOverClaim(const MoveFolder& folder, std::u16string_view from, std::u16string_view to) {
  const MoveNames& names = moveNames(folder, from, to);
  if (renameat(names.folder, names.from, names.folder, names.to) == 0) return {MoveStatus::Moved, {}};
  return failedMove(errno);
}

std::optional<std::string> readSmallFile(const MoveFolder& folder, std::u16string_view name,
                                         std::size_t limit) {
  const MoveNames& names = moveNames(folder, name, u"");
  const int file = openat(names.folder, names.from, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (file < 0) return std::nullopt;
  std::string bytes(limit, '\0');
  size_t filled = 0;
  for (ssize_t got = 1; got > 0 && filled < limit; filled += static_cast<size_t>(got)) {
    got = read(file, bytes.data() + filled, limit - filled);
    if (got < 0) {
      close(file);
      return std::nullopt;
    }
  }
  close(file);
  bytes.resize(filled);
  return bytes;
}

namespace {

std::string processName(const std::string& process) {
  return firstWord(("/proc/" + process + "/comm").c_str());
}

}  // namespace

bool moveRecordWriterMayBeAtWork(const MoveRecordWriter& writer, std::int64_t modified) {
  const MoveRecordWriter& us = thisRun();
  if (writer.host != us.host) return secondsNow() - modified < 120;
  if (writer.boot != us.boot || writer.process == us.process) return false;
  // A process of that number that is not this program is another that took the number since.
  if (kill(static_cast<pid_t>(writer.process), 0) != 0 && errno != EPERM) return false;
  return processName(std::to_string(writer.process)) == processName("self");
}

bool isSameEntry(std::u16string_view folderPath, std::u16string_view name, std::u16string_view otherName) {
  struct stat a {
  }, b{};
  return lstat(systemPath(folderPath, name).c_str(), &a) == 0 &&
         lstat(systemPath(folderPath, otherName).c_str(), &b) == 0 && sameFile(a, b);
}

std::u16string upcaseName(std::u16string_view name) {
  std::u16string upper(name);
  for (char16_t& unit : upper) unit = upcaseUnit(unit);
  return upper;
}

std::optional<bool> volumeIgnoresLetterCase(const MoveFolder& moveFolder) {
  if (moveFolder.handle < 0) return std::nullopt;
  return letterCaseOfFolder(static_cast<int>(moveFolder.handle), moveFolder.volume);
}

std::optional<bool> lookUpLetterCase(const MoveFolder& moveFolder, std::u16string_view name,
                                     std::u16string_view variant) {
  const MoveNames& names = moveNames(moveFolder, variant, name);
  struct stat st {};
  std::optional<bool> answer;
  // A variant the folder does not list that leads to an entry leads to name's own: some volumes
  // number entries by the name looked up (FUSE ones), so the entries found are not compared.
  if (fstatat(names.folder, names.from, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    answer = true;
  } else if (errno == ENOENT && fstatat(names.folder, names.to, &st, AT_SYMLINK_NOFOLLOW) == 0) {
    answer = false;  // not found tells only while name is still there: it may be gone since the listing
  }
  VolumeMemory* volume = moveFolder.volume;
  if (answer && volume != nullptr && caseAlikeInEveryFolder(volume->kind))
    volume->ignoresLetterCase = *answer ? 1 : 0;
  return answer;
}

LetterCaseProbe probeLetterCase(const MoveFolder& moveFolder, std::u16string_view probeName) {
  const MoveNames& names = moveNames(moveFolder, probeName, upcaseName(probeName));
  const int probe =
      openat(names.folder, names.from, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (probe < 0) return errno == EEXIST ? LetterCaseProbe::NameTaken : LetterCaseProbe::Failed;
  close(probe);
  struct stat st {};
  const bool found = fstatat(names.folder, names.to, &st, AT_SYMLINK_NOFOLLOW) == 0;
  unlinkat(names.folder, names.from, 0);
  return found ? LetterCaseProbe::IgnoresCase : LetterCaseProbe::RespectsCase;
}

namespace {

std::int64_t nanoseconds(const struct statx_timestamp& stamp) {
  return stamp.tv_sec * 1'000'000'000 + stamp.tv_nsec;
}

}  // namespace

FileStat statFile(std::u16string_view folderPath, std::u16string_view name) {
  const std::string path = systemPath(folderPath, name);
  const unsigned mask = STATX_SIZE | STATX_MTIME | STATX_BTIME;
  struct statx st {};
  if (statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, mask, &st) != 0 &&
      (errno != ENOENT ||
       statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT | AT_SYMLINK_NOFOLLOW, mask, &st) != 0)) {
    FileStat failed;
    failed.reason = systemReason(errno);
    return failed;
  }
  FileStat stat;
  stat.ok = true;
  stat.size = st.stx_size;
  stat.modified = nanoseconds(st.stx_mtime);
  if ((st.stx_mask & STATX_BTIME) != 0) stat.created = nanoseconds(st.stx_btime);
  return stat;
}

std::optional<LocalTime> localTimeOf(std::int64_t time) {
  // Floor division, so that a time before 1970 keeps a fraction within its second.
  std::int64_t seconds = time / 1'000'000'000;
  std::int64_t nanosecond = time % 1'000'000'000;
  if (nanosecond < 0) {
    nanosecond += 1'000'000'000;
    --seconds;
  }
  const time_t clock = static_cast<time_t>(seconds);
  struct tm local {};
  if (localtime_r(&clock, &local) == nullptr) return std::nullopt;
  return LocalTime{local.tm_year + 1900,
                   local.tm_mon + 1,
                   local.tm_mday,
                   local.tm_hour,
                   local.tm_min,
                   local.tm_sec,
                   static_cast<int>(nanosecond)};
}

bool entryExistsIn(const MoveFolder& folder, std::u16string_view name) {
  if (folder.handle < 0) return entryExists(joinPath(folder.path, name));
  struct stat st {};
  return fstatat(static_cast<int>(folder.handle), encodeUtf8Lossless(name).c_str(), &st,
                 AT_SYMLINK_NOFOLLOW) == 0;
}

}  // namespace tolbrisk
