#include "hive/hive_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <utility>

#include "posix_error.h"
#include "tolbrisk/platform/text_encoding.h"

namespace tolbrisk {
namespace {

constexpr std::string_view kFileName = "HKEY_CLASSES_ROOT.reg";  // no string built before main

// Far beyond any hive of menu entries (100,000 keys take about 7 MB); a file above it is not
// one of ours, and is never read into memory.
constexpr off_t kLargestHive = 8 * 1024 * 1024;

// Closes the descriptor when the scope ends, unless it is handed on.
struct Descriptor {
  int fd;
  explicit Descriptor(int value) : fd(value) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
  int release() { return std::exchange(fd, -1); }
};

std::u16string fromBytes(const std::string& bytes) {
  return decodeUtf8Lossless(bytes);
}

// "what: the system's reason" for the errno of the call that just failed.
HiveUpdate failed(HiveFailure failure, const std::string& what) {
  return {failure, fromBytes(what) + u": " + systemReason(errno)};
}

// The XDG data folder; a relative or empty XDG_DATA_HOME counts as unset, as the XDG rules say.
std::optional<std::string> dataHome() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg);
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/share";
  return std::nullopt;
}

// mkdir -p; the folders are private to the user, as the XDG rules ask of the data folder.
bool makeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string prefix = path.substr(0, slash);
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return false;
  if (!S_ISDIR(info.st_mode)) {
    errno = ENOTDIR;
    return false;
  }
  return true;
}

// Reads up to limit + 1 bytes, so that a file which grows while it is read stays bounded too.
bool readAtMost(int fd, std::string& bytes, std::size_t limit) {
  char buffer[65536];
  while (bytes.size() <= limit) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  return true;
}

bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(put);
  }
  return true;
}

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file that saves replace: where the hive file's link leads (a dotfile manager's), so that
// the link stays; the hive file itself otherwise.
HiveUpdate findSavedFile(const std::string& path, std::string& saved) {
  struct stat link {};
  if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) {
    saved = path;
    return {};
  }
  char* target = realpath(path.c_str(), nullptr);
  if (target == nullptr) return failed(HiveFailure::Unreadable, path);
  saved = target;
  std::free(target);
  return {};
}

// Reads and parses the file at path, through its link where it is one, into open.hive, which
// stays the default hive where there is no file. A FIFO or device is never waited on nor read.
HiveUpdate readHive(const std::string& path, OpenHive& open) {
  open.hive = defaultHive();
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (file.fd < 0) {
    if (errno == ENOENT) return {};
    return failed(HiveFailure::Unreadable, path);
  }
  struct stat info {};
  if (fstat(file.fd, &info) != 0) return failed(HiveFailure::Unreadable, path);
  if (!S_ISREG(info.st_mode)) return {HiveFailure::Unreadable, fromBytes(path) + u": not a regular file"};
  open.mode = info.st_mode & 07777;
  std::string bytes;
  if (info.st_size <= kLargestHive && !readAtMost(file.fd, bytes, kLargestHive))
    return failed(HiveFailure::Unreadable, path);
  if (info.st_size > kLargestHive || bytes.size() > static_cast<std::size_t>(kLargestHive))
    return {HiveFailure::Unreadable, fromBytes(path) + u": larger than the 8 MiB a hive file may hold"};
  HiveParse parsed = parseHive(decodeUtf8Lossless(bytes));
  if (!parsed.hive) return {HiveFailure::Unreadable, fromBytes(path) + u" " + parsed.error};
  open.hive = std::move(*parsed.hive);
  return {};
}

}  // namespace

HiveUpdate openHive(OpenHive& open) {
  const std::optional<std::string> home = dataHome();
  if (!home) return {HiveFailure::Refused, u"neither XDG_DATA_HOME nor HOME names a folder"};
  const std::string folder = *home + "/tolbrisk";
  const std::string path = folder + "/" + std::string(kFileName);
  if (!makeFolders(folder)) return failed(HiveFailure::Refused, folder);

  // The lock lives on a file of its own: the hive file is replaced by each save, and a lock on
  // it would stay with the old file. The lock file is never removed, for the same reason.
  const std::string lockPath = path + ".lock";
  Descriptor lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (lock.fd < 0) return failed(HiveFailure::Refused, lockPath);
  while (flock(lock.fd, LOCK_EX) != 0) {
    if (errno != EINTR) return failed(HiveFailure::Refused, lockPath);
  }

  if (HiveUpdate read = readHive(path, open); read.failure != HiveFailure::None) return read;
  if (HiveUpdate found = findSavedFile(path, open.path); found.failure != HiveFailure::None) return found;
  // A file or folder we may not write stands for keys we may not write.
  const std::string savedFolder = folderOf(open.path);
  if (access(savedFolder.c_str(), W_OK) != 0) return failed(HiveFailure::Refused, savedFolder);
  if (access(open.path.c_str(), W_OK) != 0 && errno != ENOENT)
    return failed(HiveFailure::Refused, open.path);
  open.lock = lock.release();
  return {};
}

HiveUpdate saveHive(const OpenHive& open) {
  // A file that the next opening would refuse would block every later change: it is never
  // written, and the file stays as it was.
  const std::string bytes = encodeUtf8Lossless(formatHive(open.hive));
  if (bytes.size() > static_cast<std::size_t>(kLargestHive))
    return {HiveFailure::Refused,
            fromBytes(open.path) + u": would be larger than the 8 MiB a hive file may hold"};
  // One name of our own: under the lock no other run writes it, so one found there was left by
  // a stopped run and goes.
  const std::string temporary = open.path + ".tolbrisk-saving";
  if (unlink(temporary.c_str()) != 0 && errno != ENOENT) return failed(HiveFailure::Refused, temporary);
  Descriptor file(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (file.fd < 0) return failed(HiveFailure::Refused, temporary);
  if (fchmod(file.fd, open.mode) != 0 || !writeAll(file.fd, bytes) || fsync(file.fd) != 0 ||
      rename(temporary.c_str(), open.path.c_str()) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    errno = error;
    return failed(HiveFailure::Refused, open.path);
  }
  // The rename itself lasts once the folder's entry is on disk.
  const std::string folder = folderOf(open.path);
  Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.fd < 0 || fsync(directory.fd) != 0) return failed(HiveFailure::Refused, folder);
  return {};
}

void closeHive(OpenHive& open) {
  if (open.lock >= 0) close(open.lock);
  open.lock = -1;
}

}  // namespace tolbrisk
