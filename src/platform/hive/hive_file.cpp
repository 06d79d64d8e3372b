#include "hive/hive_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "tolbrisk/platform/text_encoding.h"

namespace tolbrisk {
namespace {

constexpr std::string_view kFileName = "HKEY_CLASSES_ROOT.reg";  // no string built before main

// Closes the descriptor when the scope ends; closing the lock file's descriptor releases the
// lock.
struct Descriptor {
  int fd;
  explicit Descriptor(int value) : fd(value) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) close(fd);
  }
};

std::u16string fromBytes(const std::string& bytes) {
  return decodeUtf8Lossless(bytes);
}

// "what: the system's reason" for the errno of the call that just failed.
HiveUpdate failed(HiveFailure failure, const std::string& what) {
  return {failure, fromBytes(what + ": " + std::strerror(errno))};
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

bool readAll(int fd, std::string& bytes) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) return true;
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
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

// Writes a temporary file beside the hive, flushes it to disk and renames it over the hive, so
// the hive is at every moment either the old file or the new one, whole.
HiveUpdate saveAtomically(const std::string& folder, const std::string& path, const std::string& bytes) {
  std::string temporary = path + ".XXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return failed(HiveFailure::Refused, folder);
  Descriptor file(fd);
  const bool written = writeAll(fd, bytes) && fsync(fd) == 0;
  if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    unlink(temporary.c_str());
    errno = error;
    return failed(HiveFailure::Refused, written ? path : temporary);
  }
  // The rename itself lasts once the folder's entry is on disk.
  Descriptor directory(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.fd < 0 || fsync(directory.fd) != 0) return failed(HiveFailure::Refused, folder);
  return {};
}

}  // namespace

HiveUpdate updateHive(const std::function<bool(Hive&)>& change) {
  const std::optional<std::string> home = dataHome();
  if (!home) return {HiveFailure::Refused, u"neither XDG_DATA_HOME nor HOME names a folder"};
  const std::string folder = *home + "/tolbrisk";
  const std::string path = folder + "/" + std::string(kFileName);
  if (!makeFolders(folder)) return failed(HiveFailure::Refused, folder);

  // The lock lives on a file of its own: the hive file is replaced by each save, and a lock on
  // it would stay with the old file. The lock file is never removed, for the same reason.
  const std::string lockPath = path + ".lock";
  Descriptor lock(open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (lock.fd < 0) return failed(HiveFailure::Refused, lockPath);
  while (flock(lock.fd, LOCK_EX) != 0) {
    if (errno != EINTR) return failed(HiveFailure::Refused, lockPath);
  }

  Hive hive = defaultHive();
  Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (file.fd >= 0) {
    std::string bytes;
    if (!readAll(file.fd, bytes)) return failed(HiveFailure::Unreadable, path);
    HiveParse parsed = parseHive(decodeUtf8Lossless(bytes));
    if (!parsed.hive) return {HiveFailure::Unreadable, fromBytes(path) + u" " + parsed.error};
    hive = std::move(*parsed.hive);
    // A file we may not write stands for keys we may not write.
    if (access(path.c_str(), W_OK) != 0) return failed(HiveFailure::Refused, path);
  } else if (errno != ENOENT) {
    return failed(HiveFailure::Unreadable, path);
  }

  if (!change(hive)) return {};
  return saveAtomically(folder, path, encodeUtf8Lossless(formatHive(hive)));
}

}  // namespace tolbrisk
