#include "common/folder_listing.h"
#include "common/windows_names.h"
#include "tolbrisk/platform/filesystem.h"
#include "win32_error.h"

#include <windows.h>

#include <optional>

namespace tolbrisk {
namespace {

std::wstring wide(std::u16string_view text) {
  return std::wstring(text.begin(), text.end());
}

std::u16string fromWide(std::wstring_view text) {
  return std::u16string(text.begin(), text.end());
}

bool startsWith(std::u16string_view text, std::u16string_view start) {
  return text.substr(0, start.size()) == start;
}

// The form the system calls take: with the \\?\ prefix an absolute path may run beyond
// MAX_PATH. A relative path (only the -i text before it is resolved) goes as it is.
std::wstring systemPath(std::u16string_view path) {
  if (startsWith(path, u"\\\\?\\")) return wide(path);
  if (startsWith(path, u"\\\\")) return L"\\\\?\\UNC\\" + wide(path.substr(2));
  if (path.size() >= 3 && path[1] == u':' && path[2] == u'\\') return L"\\\\?\\" + wide(path);
  return wide(path);
}

MoveResult failedMove(DWORD err) {
  return {MoveStatus::Failed, win32ErrorText(err), false,
          err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND};
}

bool fileIdentity(const std::u16string& path, BY_HANDLE_FILE_INFORMATION& info) {
  HANDLE file = CreateFileW(systemPath(path).c_str(), 0,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool ok = GetFileInformationByHandle(file, &info) != 0;
  CloseHandle(file);
  return ok;
}

// path made absolute as Windows makes it: ".", ".." and '/' are taken from the text alone.
std::optional<std::u16string> fullPath(std::u16string_view path, DWORD& err) {
  const std::wstring text = wide(path);
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetFullPathNameW(text.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) {
      err = GetLastError();
      return std::nullopt;
    }
    if (length < full.size()) {
      full.resize(length);
      break;
    }
    full.resize(length);
  }
  // GetFullPathNameW resolves "." and ".." and turns '/' into '\'; doubled separators after a
  // UNC path's leading pair, and a trailing one after anything but a drive's root, go here.
  std::u16string resolved;
  for (size_t i = 0; i < full.size(); ++i) {
    const bool doubled = i >= 2 && full[i] == L'\\' && resolved.back() == u'\\';
    if (!doubled) resolved.push_back(static_cast<char16_t>(full[i]));
  }
  if (resolved.size() > 3 && resolved.back() == u'\\') resolved.pop_back();
  return resolved;
}

}  // namespace

bool readOneFolder(Listing& listing, ListedFolder& folder, std::uint32_t folderIndex,
                   std::vector<std::u16string>* pending) {
  const std::u16string& path = folder.path;
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileExW(systemPath(joinPath(path, u"*")).c_str(), FindExInfoBasic, &data,
                                 FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
  if (find == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_NOT_FOUND) {
    listing.failures.push_back({path, win32ErrorText(GetLastError())});
    return false;
  }

  for (bool more = find != INVALID_HANDLE_VALUE; more; more = FindNextFileW(find, &data) != 0) {
    const std::u16string_view name(reinterpret_cast<const char16_t*>(data.cFileName));
    if (name == u"." || name == u"..") continue;
    const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A junction or a link to a folder carries the reparse-point attribute: never entered.
    const bool enter = isFolder && (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
    listing.entries.push_back({folderIndex, static_cast<std::uint32_t>(listing.names.size()),
                               static_cast<std::uint16_t>(name.size()),
                               isFolder ? EntryKind::Folder : EntryKind::File});
    listing.names += name;
    if (enter && pending != nullptr) pending->push_back(joinPath(path, name));
  }
  if (find != INVALID_HANDLE_VALUE) {
    if (GetLastError() != ERROR_NO_MORE_FILES)
      listing.failures.push_back({path, win32ErrorText(GetLastError())});
    FindClose(find);
  }
  return true;
}

std::u16string_view pathSeparators() {
  return u"\\/";
}

const char16_t* systemNameProblem(std::u16string_view name) {
  return windowsNameProblem(name);
}

bool nameFitsOnDisk(std::u16string_view name) {
  return name.size() <= kLongestNameUnits;
}

std::u16string nameTooLongReason() {
  return win32ErrorText(ERROR_FILENAME_EXCED_RANGE);
}

std::optional<std::u16string> storedFormIfOther(std::u16string_view) {
  return std::nullopt;
}

bool isDirectory(std::u16string_view path) {
  DWORD err = 0;
  const std::optional<std::u16string> full = fullPath(path, err);
  const DWORD attributes = full ? GetFileAttributesW(systemPath(*full).c_str()) : INVALID_FILE_ATTRIBUTES;
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool entryExists(std::u16string_view path) {
  return GetFileAttributesW(systemPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

FolderLookup findFolder(std::u16string_view path) {
  DWORD err = 0;
  std::optional<std::u16string> full = fullPath(path, err);
  if (!full) return {FolderStatus::Failed, {}, win32ErrorText(err)};
  // Opened for listing, as the listing will open it, so that a folder it could not read is told
  // apart here.
  HANDLE folder = CreateFileW(systemPath(*full).c_str(), FILE_LIST_DIRECTORY,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (folder == INVALID_HANDLE_VALUE) {
    err = GetLastError();
    switch (err) {
      case ERROR_FILE_NOT_FOUND:
      case ERROR_PATH_NOT_FOUND:
      case ERROR_INVALID_NAME:
      case ERROR_BAD_NETPATH:
      case ERROR_BAD_NET_NAME:
      case ERROR_NOT_READY:
        return {FolderStatus::NotFound, {}, {}};
      case ERROR_ACCESS_DENIED:
        return {FolderStatus::NoAccess, {}, {}};
      default:
        return {FolderStatus::Failed, {}, win32ErrorText(err)};
    }
  }
  BY_HANDLE_FILE_INFORMATION info{};
  const bool isFolder = GetFileInformationByHandle(folder, &info) != 0 &&
                        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  CloseHandle(folder);
  if (!isFolder) return {FolderStatus::NotAFolder, {}, {}};
  return {FolderStatus::Found, std::move(*full), {}};
}

// MoveFileExW takes paths only: there is nothing to hold open.
MoveFolder openMoveFolder(std::u16string_view path) {
  return {std::u16string(path), -1};
}

void closeMoveFolder(MoveFolder&) {}

MoveResult moveEntry(const MoveFolder& folder, std::u16string_view name, std::u16string_view newName) {
  // Without MOVEFILE_REPLACE_EXISTING the system refuses an existing target in the same step.
  if (MoveFileExW(systemPath(joinPath(folder.path, name)).c_str(),
                  systemPath(joinPath(folder.path, newName)).c_str(), 0) != 0) {
    return {MoveStatus::Moved, {}};
  }
  const DWORD err = GetLastError();
  if (err == ERROR_ALREADY_EXISTS || err == ERROR_FILE_EXISTS) return {MoveStatus::TargetExists, {}};
  return failedMove(err);
}

bool isSameEntry(std::u16string_view folderPath, std::u16string_view name, std::u16string_view otherName) {
  BY_HANDLE_FILE_INFORMATION a{}, b{};
  return fileIdentity(joinPath(folderPath, name), a) && fileIdentity(joinPath(folderPath, otherName), b) &&
         a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

std::u16string upcaseName(std::u16string_view name) {
  std::u16string upper(name);
  if (upper.empty()) return upper;
  // The invariant mapping, character by character, as file systems compare names.
  std::wstring text = wide(name);
  std::wstring mapped(text.size(), L'\0');
  const int length =
      LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.c_str(), static_cast<int>(text.size()),
                    mapped.data(), static_cast<int>(mapped.size()), nullptr, nullptr, 0);
  if (length == static_cast<int>(mapped.size())) upper = fromWide(mapped);
  return upper;
}

MoveResult finishLinkedMove(const MoveFolder& folder, std::u16string_view name,
                            std::u16string_view newName) {
  if (!isSameEntry(folder.path, name, newName)) return {MoveStatus::OldNameTaken, {}};
  if (DeleteFileW(systemPath(joinPath(folder.path, name)).c_str()) != 0) return {MoveStatus::Moved, {}};
  return failedMove(GetLastError());
}

std::optional<bool> volumeIgnoresLetterCase(const MoveFolder&) {
  // Any folder may be made case-sensitive on its own, which the probe finds out on every volume.
  return std::nullopt;
}

LetterCaseProbe probeLetterCase(const MoveFolder& folder, std::u16string_view probeName) {
  const std::wstring path = systemPath(joinPath(folder.path, probeName));
  HANDLE probe = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    return err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS ? LetterCaseProbe::NameTaken
                                                                   : LetterCaseProbe::Failed;
  }
  const DWORD found = GetFileAttributesW(systemPath(joinPath(folder.path, upcaseName(probeName))).c_str());
  CloseHandle(probe);
  return found != INVALID_FILE_ATTRIBUTES ? LetterCaseProbe::IgnoresCase : LetterCaseProbe::RespectsCase;
}

namespace {

// FILETIME counts 100 ns from 1601-01-01 UTC.
constexpr std::int64_t kTicksBefore1970 = 116'444'736'000'000'000;

std::int64_t nanoseconds(const FILETIME& time) {
  const std::int64_t ticks = (std::int64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime;
  return (ticks - kTicksBefore1970) * 100;
}

}  // namespace

FileStat statFile(std::u16string_view folderPath, std::u16string_view name) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(systemPath(joinPath(folderPath, name)).c_str(), GetFileExInfoStandard, &data)) {
    FileStat failed;
    failed.reason = win32ErrorText(GetLastError());
    return failed;
  }
  FileStat stat;
  stat.ok = true;
  stat.size = (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
  stat.modified = nanoseconds(data.ftLastWriteTime);
  stat.created = nanoseconds(data.ftCreationTime);
  return stat;
}

std::optional<LocalTime> localTimeOf(std::int64_t time) {
  std::int64_t ticks = time / 100;
  if (time % 100 < 0) --ticks;
  ticks += kTicksBefore1970;
  if (ticks < 0) return std::nullopt;
  const FILETIME fileTime{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  SYSTEMTIME utc{}, local{};
  if (!FileTimeToSystemTime(&fileTime, &utc) || !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    return std::nullopt;
  }
  return LocalTime{local.wYear,
                   local.wMonth,
                   local.wDay,
                   local.wHour,
                   local.wMinute,
                   local.wSecond,
                   static_cast<int>((ticks % 10'000'000) * 100)};
}

bool entryExistsIn(const MoveFolder& folder, std::u16string_view name) {
  return entryExists(joinPath(folder.path, name));
}

}  // namespace tolbrisk
