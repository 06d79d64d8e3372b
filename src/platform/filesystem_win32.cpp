#include "common/folder_listing.h"
#include "common/windows_names.h"
#include "tolbrisk/platform/filesystem.h"
#include "win32_error.h"

#include <windows.h>
#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <optional>
#include <vector>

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

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// A folder held open is a real folder, not a junction or a link (a reparse point), and what it
// is comes from its handle: its volume's serial number and its file ID.
FolderOpen openedFolder(HANDLE handle, bool realFolderOnly) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileInformationByHandle(handle, &info) == 0) {
    const DWORD err = GetLastError();
    CloseHandle(handle);
    return {kNoHandle, false, win32ErrorText(err), {}};
  }
  const bool realFolder = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
                          (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
  if (realFolderOnly && !realFolder) {
    CloseHandle(handle);
    return {kNoHandle, true, {}, {}};
  }
  return {reinterpret_cast<std::intptr_t>(handle),
          false,
          {},
          {info.dwVolumeSerialNumber, (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow}};
}

bool isGone(NTSTATUS status) {
  const auto code = static_cast<unsigned long>(status);
  return code == 0xC0000034UL      // STATUS_OBJECT_NAME_NOT_FOUND
         || code == 0xC000003AUL   // STATUS_OBJECT_PATH_NOT_FOUND
         || code == 0xC0000103UL;  // STATUS_NOT_A_DIRECTORY
}

}  // namespace

FolderOpen openFolderByPath(std::u16string_view path) {
  HANDLE handle = CreateFileW(systemPath(path).c_str(),
                              FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                              kShareAll, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return {kNoHandle, false, win32ErrorText(GetLastError()), {}};
  return openedFolder(handle, false);
}

// Opened by name relative to the parent's handle, so that no path is walked again: a folder
// above that was swapped for a junction is not gone through, and the name itself is opened as
// the reparse point it may be, never followed.
FolderOpen openSubfolder(std::intptr_t parent, std::u16string_view name, std::u16string_view) {
  std::wstring text = wide(name);
  UNICODE_STRING objectName{static_cast<USHORT>(text.size() * sizeof(wchar_t)),
                            static_cast<USHORT>(text.size() * sizeof(wchar_t)), text.data()};
  OBJECT_ATTRIBUTES attributes{};
  InitializeObjectAttributes(&attributes, &objectName, OBJ_CASE_INSENSITIVE,
                             reinterpret_cast<HANDLE>(parent), nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE handle = nullptr;
  const NTSTATUS status =
      NtCreateFile(&handle, FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                   &attributes, &io, nullptr, 0, kShareAll, FILE_OPEN,
                   FILE_DIRECTORY_FILE | FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT |
                       FILE_OPEN_FOR_BACKUP_INTENT,
                   nullptr, 0);
  if (status < 0) return {kNoHandle, isGone(status), win32ErrorText(RtlNtStatusToDosError(status)), {}};
  return openedFolder(handle, true);
}

void closeFolder(std::intptr_t handle) {
  if (handle != kNoHandle) CloseHandle(reinterpret_cast<HANDLE>(handle));
}

std::intptr_t duplicateFolder(std::intptr_t handle) {
  HANDLE copy = nullptr;
  if (DuplicateHandle(GetCurrentProcess(), reinterpret_cast<HANDLE>(handle), GetCurrentProcess(), &copy, 0,
                      FALSE, DUPLICATE_SAME_ACCESS) == 0) {
    return kNoHandle;
  }
  return reinterpret_cast<std::intptr_t>(copy);
}

namespace {

// Windows tells a folder's file ID only through a handle of it: the name is opened as a reopen
// would open it and closed again, which costs what the reopen did.
FolderCheck checkOpened(const FolderOpen& opened, const FolderIdentity& identity) {
  if (opened.handle == kNoHandle) return opened.changed ? FolderCheck::Changed : FolderCheck::Unknown;
  closeFolder(opened.handle);
  return opened.identity == identity ? FolderCheck::Same : FolderCheck::Changed;
}

}  // namespace

FolderCheck checkFolderByPath(std::u16string_view path, const FolderIdentity& identity) {
  return checkOpened(openFolderByPath(path), identity);
}

FolderCheck checkSubfolder(std::intptr_t parent, std::u16string_view name, const FolderIdentity& identity) {
  return checkOpened(openSubfolder(parent, name, {}), identity);
}

MoveFolder moveFolderOf(std::u16string_view path, std::intptr_t handle, const FolderIdentity&) {
  return {std::u16string(path), handle};
}

// Read from the handle held, many entries to a call, so that what is listed is the folder held.
void readOneFolder(Listing& listing, ListedFolder& folder, std::uint32_t folderIndex, std::intptr_t handle,
                   std::vector<PendingFolder>* pending) {
  const std::u16string& path = folder.path;
  makeRoomForRestOfTree(listing, folderIndex, pending != nullptr ? pending->size() : 0);
  alignas(FILE_ID_BOTH_DIR_INFO) char records[64 * 1024];
  while (GetFileInformationByHandleEx(reinterpret_cast<HANDLE>(handle), FileIdBothDirectoryInfo, records,
                                      sizeof records) != 0) {
    for (size_t at = 0;;) {
      const auto* entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO*>(records + at);
      const std::u16string_view name(reinterpret_cast<const char16_t*>(entry->FileName),
                                     entry->FileNameLength / sizeof(wchar_t));
      if (name != u"." && name != u"..") {
        const bool isFolder = (entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        // A junction or a link to a folder carries the reparse-point attribute: never entered.
        const bool enter = isFolder && (entry->FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
        const auto nameOffset = static_cast<std::uint32_t>(listing.names.size());
        listing.entries.push_back({folderIndex, nameOffset, static_cast<std::uint16_t>(name.size()),
                                   isFolder ? EntryKind::Folder : EntryKind::File});
        listing.names += name;
        if (enter && pending != nullptr) {
          pending->push_back(
              {joinPath(path, name), folderIndex, nameOffset, static_cast<std::uint16_t>(name.size())});
        }
      }
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
  const DWORD err = GetLastError();
  if (err != ERROR_NO_MORE_FILES && err != ERROR_FILE_NOT_FOUND)
    listing.failures.push_back({path, win32ErrorText(err)});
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

namespace {

UNICODE_STRING unicodeName(std::wstring& text) {
  const auto bytes = static_cast<USHORT>(text.size() * sizeof(wchar_t));
  return {bytes, bytes, text.data()};
}

// Renames name to newName inside the folder held open, both taken relative to its handle, so
// that the move is made in that folder whatever its path leads to by now; the name is opened as
// the entry it is (a link itself, never its target). The target is never replaced. 0 or the
// system's error.
DWORD renameInFolder(HANDLE folder, std::u16string_view name, std::u16string_view newName) {
  std::wstring from = wide(name);
  UNICODE_STRING fromName = unicodeName(from);
  OBJECT_ATTRIBUTES attributes{};
  InitializeObjectAttributes(&attributes, &fromName, OBJ_CASE_INSENSITIVE, folder, nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE file = nullptr;
  NTSTATUS status = NtCreateFile(
      &file, DELETE | SYNCHRONIZE, &attributes, &io, nullptr, 0, kShareAll, FILE_OPEN,
      FILE_OPEN_REPARSE_POINT | FILE_SYNCHRONOUS_IO_NONALERT | FILE_OPEN_FOR_BACKUP_INTENT, nullptr, 0);
  if (status < 0) return RtlNtStatusToDosError(status);
  const size_t bytes = newName.size() * sizeof(wchar_t);
  std::vector<char> buffer(offsetof(FILE_RENAME_INFO, FileName) + bytes + sizeof(wchar_t), 0);
  auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  rename->ReplaceIfExists = FALSE;
  rename->RootDirectory = folder;
  rename->FileNameLength = static_cast<DWORD>(bytes);
  std::copy(newName.begin(), newName.end(), reinterpret_cast<char16_t*>(rename->FileName));
  status =
      NtSetInformationFile(file, &io, rename, static_cast<ULONG>(buffer.size()), FileRenameInformation);
  CloseHandle(file);
  return status < 0 ? RtlNtStatusToDosError(status) : ERROR_SUCCESS;
}

}  // namespace

MoveResult moveEntry(const MoveFolder& folder, std::u16string_view name, std::u16string_view newName) {
  // Without MOVEFILE_REPLACE_EXISTING the system refuses an existing target in the same step.
  const DWORD err = folder.handle != -1
                        ? renameInFolder(reinterpret_cast<HANDLE>(folder.handle), name, newName)
                    : MoveFileExW(systemPath(joinPath(folder.path, name)).c_str(),
                                  systemPath(joinPath(folder.path, newName)).c_str(), 0) != 0
                        ? ERROR_SUCCESS
                        : GetLastError();
  if (err == ERROR_SUCCESS) return {MoveStatus::Moved, {}};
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

// Windows moves in one step: it keeps no record of moves under way.
void endFolderMoves(const MoveFolder&) {}

EntryFacts entryFacts(const MoveFolder& folder, std::u16string_view name) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!fileIdentity(joinPath(folder.path, name), info)) return {};
  // File times count 100 ns steps from 1601.
  const std::uint64_t written = (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
                                info.ftLastWriteTime.dwLowDateTime;
  return {true,
          (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0,
          (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow,
          info.nNumberOfLinks,
          info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
          static_cast<std::int64_t>(written / 10000000) - 11644473600};
}

std::optional<std::u16string> removeEntry(const MoveFolder& folder, std::u16string_view name) {
  if (DeleteFileW(systemPath(joinPath(folder.path, name)).c_str()) != 0) return std::nullopt;
  return win32ErrorText(GetLastError());
}

MoveResult moveOverClaim(const MoveFolder& folder, std::u16string_view from, std::u16string_view to) {
  if (MoveFileExW(systemPath(joinPath(folder.path, from)).c_str(),
                  systemPath(joinPath(folder.path, to)).c_str(), MOVEFILE_REPLACE_EXISTING) != 0) {
    return {MoveStatus::Moved, {}};
  }
  return failedMove(GetLastError());
}

std::optional<std::string> readSmallFile(const MoveFolder& folder, std::u16string_view name,
                                         std::size_t limit) {
  HANDLE file = CreateFileW(systemPath(joinPath(folder.path, name)).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  std::string bytes(limit, '\0');
  DWORD got = 0;
  const bool read = ReadFile(file, bytes.data(), static_cast<DWORD>(limit), &got, nullptr) != 0;
  CloseHandle(file);
  if (!read) return std::nullopt;
  bytes.resize(got);
  return bytes;
}

bool moveRecordWriterMayBeAtWork(const MoveRecordWriter&, std::int64_t modified) {
  // Records are written on Linux only: one met here is from another system (a card moved over),
  // at work only if it was written a moment ago.
  return static_cast<std::int64_t>(std::time(nullptr)) - modified < 120;
}

std::optional<bool> lookUpLetterCase(const MoveFolder& folder, std::u16string_view name,
                                     std::u16string_view variant) {
  if (entryExists(joinPath(folder.path, variant))) return true;
  // Not found tells only while name is still there: it may be gone since the listing.
  if (entryExists(joinPath(folder.path, name))) return false;
  return std::nullopt;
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
