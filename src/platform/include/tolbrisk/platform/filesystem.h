// The file system as the program needs it: a directory test, a compact listing of a folder
// tree, a move that never replaces, and what it takes to tell names and files apart.
// Paths and names are UTF-16; absolute paths are in the system's own form ('/' on Linux, '\'
// on Windows, where long paths work too).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolbrisk {

// Every character that separates folders in a path here: "/", on Windows "\\/"; the first is
// the one this system writes.
std::u16string_view pathSeparators();

// name in the folder at folderPath, joined by the separator this system writes ('/' or '\\');
// with an empty name, the folder's path ready for one.
std::u16string joinPath(std::u16string_view folderPath, std::u16string_view name);

// Why the programs of this system could not open or delete a file of that name, although its
// file system would create it, as the end of a sentence ("the new name ..."), or nullptr. On
// Windows a trailing dot or space, a device name, and < > : " | ? * and control characters; on
// Linux no name.
const char16_t* systemNameProblem(std::u16string_view name);

// The longest name, in UTF-16 units, that a file may have on either system: Windows counts 255
// units, Linux 255 bytes, and no unit takes less than one byte. A longer name never fits.
inline constexpr std::size_t kLongestNameUnits = 255;

// True when name fits as one name on disk: 255 bytes of its UTF-8 form on Linux (an escaped
// byte counts one), 255 UTF-16 units on Windows.
bool nameFitsOnDisk(std::u16string_view name);

// The system's reason for a move to a name that does not fit, in the words a failed move
// gives.
std::u16string nameTooLongReason();

// The name as a listing shows it once stored, where that differs from name as given: on Linux
// for a text whose lone surrogates spell the bytes of a character (U+DCC3 U+DCA9 is stored as
// the two bytes of U+00E9 and listed as that character); never on Windows, which keeps the
// units as given. Two names of one stored form are one name on disk.
std::optional<std::u16string> storedFormIfOther(std::u16string_view name);

// True when path, taken as this system takes a path (relative to the current directory; on
// Windows with "." and ".." resolved first, as Windows itself does), names an existing directory
// (a link to one included).
bool isDirectory(std::u16string_view path);

// True when an entry of any kind (a dangling link included) exists at path.
bool entryExists(std::u16string_view path);

enum class FolderStatus { Found, NotFound, NotAFolder, NoAccess, Failed };

struct FolderLookup {
  FolderStatus status = FolderStatus::Failed;
  std::u16string path;    // when Found: absolute, with no "." or ".." parts and no doubled separators
  std::u16string reason;  // when Failed: the system's reason
};

// The folder at path (relative to the current directory) as the system itself resolves it: on
// Linux through every link, so that link/.. is the parent of the link's target; on Windows with
// ".." taken from the text, as Windows takes it. Found only when the folder can be listed.
FolderLookup findFolder(std::u16string_view path);

// What an entry is to the renaming pass. A link counts as what it points to (a dangling link
// as a File); a link to a folder is a Folder that is never entered, so no tree can loop.
enum class EntryKind : std::uint8_t { File, Folder };

struct ListedEntry {
  std::uint32_t folder;      // index into Listing::folders
  std::uint32_t nameOffset;  // into Listing::names
  std::uint16_t nameLength;
  EntryKind kind;
};

// What a folder is, whatever its name: its device and inode on Linux, its volume's serial number
// and its file ID on Windows.
struct FolderIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  bool operator==(const FolderIdentity&) const = default;
};

inline constexpr std::uint32_t kNoParent = UINT32_MAX;

struct ListedFolder {
  std::u16string path;           // absolute
  std::uint32_t firstEntry = 0;  // its entries are contiguous in Listing::entries
  std::uint32_t entryCount = 0;
  // Whether it ignores letter case, where its volume said so while it was listed (as
  // volumeIgnoresLetterCase says); nothing where the volume did not say, and on Windows.
  std::optional<bool> ignoresLetterCase;
  // The folder it was listed in (kNoParent for the top one), its name there, in Listing::names,
  // and what it was: each folder is reached again only from its parent, by that name, and only
  // while it is still that folder.
  std::uint32_t parent = kNoParent;
  std::uint32_t nameOffset = 0;
  std::uint16_t nameLength = 0;
  FolderIdentity identity;
};

struct MoveFolder;

struct ListingFailure {
  std::u16string folder;
  std::u16string reason;
};

// Every entry of every listed folder, in the order the system returns them, one folder after
// the other. All names share one arena so that a million files cost a few allocations.
struct Listing {
  std::u16string names;
  std::vector<ListedEntry> entries;
  std::vector<ListedFolder> folders;
  std::vector<ListingFailure> failures;  // folders that could not be read; the rest is listed
};

inline std::u16string_view entryName(const Listing& listing, const ListedEntry& entry) {
  return std::u16string_view(listing.names).substr(entry.nameOffset, entry.nameLength);
}

struct KeptFolder {
  std::uint32_t folder;  // index into Listing::folders
  std::intptr_t handle;
};

// Folders a listing had open, left open for the pass (up to a bound on open handles) so that a
// run opens each of them once: on a share every open costs round trips. A chain that is given
// them (FolderChain::kept) takes a folder by a duplicate of its handle, and only while its name
// still leads to it; releaseKeptFolders closes them all, whether taken or not.
struct KeptFolders {
  std::vector<KeptFolder> folders;  // in the order of their index
  // Set before the listing: only the folders whose volume did not say whether they ignore
  // letter case, the only ones a preview opens again (to learn it). Another kept open would only
  // hold the memory of its reading longer, which on a local disk costs more than its open saves.
  bool caseUnknownOnly = false;
};

// Lists the folder at absolutePath and, with includeSubfolders, every folder below it, walking
// the tree with an explicit stack. Kinds come from the listing itself, not from a stat per entry.
// Each subfolder is opened from its parent's open handle and never through a link (on Windows a
// reparse point), so that a folder swapped for a link while the tree is read is not listed.
// A stop request (stop_request.h) ends the walk before the next folder: a large tree is not read
// to its end for a run that will not rename it. Where kept is given, the folders read are left
// open in it, as many as the bound allows; else each is closed once read.
Listing listFolderTree(std::u16string_view absolutePath, bool includeSubfolders,
                       KeptFolders* kept = nullptr);

// The same listing, equal to the one above folder for folder, read by up to `walkers` threads at
// once: a walker hands folders it has not reached yet to idle ones, each opened from its parent's
// handle as above, and the parts they read are joined in the order one walk meets them; kept
// as above, within the same bound for all walkers together.
Listing listFolderTreeInParallel(std::u16string_view absolutePath, bool includeSubfolders, int walkers,
                                 KeptFolders* kept = nullptr);

void releaseKeptFolders(KeptFolders& kept);

// The listed folders held open from the top one down to the folder in work, each opened from its
// parent's handle. A tree of any depth is walked with a bounded number of open handles: where
// the chain grows beyond them, the handles nearest the top are closed, and a folder whose handle
// was closed is opened again from its nearest held ancestor, by name and identity, when it is
// needed again.
struct FolderChain {
  std::vector<std::uint32_t> folders;    // indices into Listing::folders, each the parent of the next
  std::vector<std::intptr_t> handles;    // one for each, -1 where closed to stay within the bound
  std::size_t firstOpen = 1;             // past the top folder, handles before this one are closed
  std::vector<bool> lost;                // by index: folders found changed or not opened again
  std::vector<std::uint32_t> ancestors;  // scratch, kept from folder to folder
  const KeptFolders* kept = nullptr;     // taken before a folder is opened again, where given
  // Given the handle of a folder the chain is done with, in place of closing it: true where it
  // takes it (a listing keeping its folders for the pass).
  std::function<bool(std::uint32_t folder, std::intptr_t handle)> keep;
};

enum class HoldStatus {
  Held,
  // The folder, or one above it, is no longer the one listed: gone, a link (a reparse point),
  // something other than a folder, or another folder under its name.
  Changed,
  Failed,
  // A folder above it was found Changed or Failed before, and said so then.
  InsideLost,
};

struct FolderHold {
  HoldStatus status = HoldStatus::Failed;
  std::uint32_t folder = kNoParent;  // when not Held: the listed folder that changed or failed
  std::u16string reason;             // when Failed: the system's reason
};

// Holds the listed folder of that index, through the chain, and sets moveFolder to it: its
// handle is the chain's, valid until the next hold or release, and never closed by the caller.
// Nothing in a folder that is not Held may be moved.
FolderHold holdListedFolder(FolderChain& chain, const Listing& listing, std::uint32_t index,
                            MoveFolder& moveFolder);

// Closes every handle the chain holds.
void releaseFolderChain(FolderChain& chain);

enum class MoveStatus {
  Moved,
  TargetExists,
  // The file has its new name, and its old name holds another file now: another program saved
  // a new file under it while the move was made (where a move is a link and an unlink). Both
  // names are kept.
  OldNameTaken,
  Failed,
};

struct MoveResult {
  MoveStatus status = MoveStatus::Failed;
  // When Failed: the system's reason; when OldNameTaken: what else is kept, if anything.
  std::u16string reason;
  // When TargetExists: newName is another name of the same file, a hard link (on Linux).
  bool sameFile = false;
  // When Failed: nothing is at name, or its folder is gone.
  bool sourceMissing = false;
};

// What the moves learn of one volume during a run (which ways to move it refuses), kept by
// device so that a refused way is tried once, not for every file.
struct VolumeMemory;

// The folder that the moves of one folder's files go through. On Linux handle is its descriptor,
// so that each rename walks only the names and goes to the folder held, not to whatever its path
// leads to by then; where openMoveFolder cannot open it, and always on Windows (whose moves take
// full paths), handle stays -1 and moves go by path. The renaming pass holds its folders by
// holdListedFolder; openMoveFolder opens one by its path, to be closed by closeMoveFolder.
struct MoveFolder {
  std::u16string path;
  std::intptr_t handle = -1;
  // True where the volume's own rename refuses to replace (on Linux ext4, tmpfs, btrfs, xfs and
  // f2fs): no run of ours moves by a link and an unlink there, so none leaves a file under two
  // names, and a refused move needs no look at whether the target is a second name of the file.
  bool renamesWithoutLinks = false;
  VolumeMemory* volume = nullptr;  // the folder's volume, where it was opened (on Linux)
};

MoveFolder openMoveFolder(std::u16string_view path);
void closeMoveFolder(MoveFolder& folder);

// Renames the entry name of the folder to newName in the same folder, never replacing what
// holds newName. The test and the move are one atomic step wherever the file system allows it.
// On Linux, where it refuses renameat2's RENAME_NOREPLACE, newName is claimed by a hard link,
// name renamed aside to a hidden name and removed there if it is the file that was linked (else
// put back: OldNameTaken); once the volume has taken a link, name is renamed to a hidden name
// that says both names, which is linked to newName and removed (put back where newName is
// taken, by a link that replaces nothing); where it refuses hard links
// too, newName is claimed by creating it exclusively and the file renamed over that empty
// file of ours (a folder over an empty folder of ours): only a program that replaces the claim
// in that instant can lose its file.
MoveResult moveEntry(const MoveFolder& folder, std::u16string_view name, std::u16string_view newName);

// True when an entry of any kind (a dangling link included) is at name in the folder, looked up
// through the folder's handle where it has one.
bool entryExistsIn(const MoveFolder& folder, std::u16string_view name);

// Ends the moves of the folder: the record of moves under way that moveEntry keeps there while
// it moves by more than one step (move_record.h) is closed and removed.
void endFolderMoves(const MoveFolder& folder);

// What settling a stopped run's leftovers needs to know of an entry, not following a link.
struct EntryFacts {
  bool exists = false;
  bool isFile = false;  // a plain file
  std::uint64_t size = 0;
  std::uint64_t links = 1;  // its number of names
  std::uint64_t volume = 0, file = 0;
  std::int64_t modified = 0;  // seconds since 1970
};

EntryFacts entryFacts(const MoveFolder& folder, std::u16string_view name);

inline bool isSameFile(const EntryFacts& a, const EntryFacts& b) {
  return a.exists && b.exists && a.volume == b.volume && a.file == b.file;
}

// Removes the folder's entry name (a file of ours); the system's reason where it cannot.
std::optional<std::u16string> removeEntry(const MoveFolder& folder, std::u16string_view name);

// Renames from to to, replacing what to holds: only ever over an empty file that a stopped run
// of ours made there to claim the name.
MoveResult moveOverClaim(const MoveFolder& folder, std::u16string_view from, std::u16string_view to);

// The first bytes of the folder's file name, up to limit; nothing where it cannot be read.
std::optional<std::string> readSmallFile(const MoveFolder& folder, std::u16string_view name,
                                         std::size_t limit);

// Whether the run that wrote a record (move_record.h), last written at `modified`, may still be
// at work: its process lives on this boot of this machine, or another machine wrote it in the
// last two minutes.
struct MoveRecordWriter;
bool moveRecordWriterMayBeAtWork(const MoveRecordWriter& writer, std::int64_t modified);

// Finishes a move that a stopped run left half made, where newName is already a second name
// of the file at name (a hard link): removes name if it still is that file, else keeps both
// (OldNameTaken).
MoveResult finishLinkedMove(const MoveFolder& folder, std::u16string_view name,
                            std::u16string_view newName);

// True when the two names of the folder lead to the same file (same device and inode, or same
// volume and file ID).
bool isSameEntry(std::u16string_view folderPath, std::u16string_view name, std::u16string_view otherName);

// name as a folder that ignores letter case compares it: each UTF-16 unit upper-cased on its
// own, on Linux by the up-case table of exFAT (the volume Linux meets most that ignores case),
// on Windows by the system's invariant mapping.
std::u16string upcaseName(std::u16string_view name);

// Whether the folder ignores letter case, where its volume says so without a file being made:
// by its kind (one that never ignores case) or by the folder's own flag (volumes that ignore
// case folder by folder). Nothing where the volume does not say.
std::optional<bool> volumeIgnoresLetterCase(const MoveFolder& folder);

// Whether the folder ignores letter case, learned without writing, by looking up variant (name,
// a listed name, in other letter case, itself not listed): found, case is ignored; not found
// while name is, respected. Nothing where name cannot be looked up. Where every folder of the
// volume answers alike, the volume keeps the answer for volumeIgnoresLetterCase.
std::optional<bool> lookUpLetterCase(const MoveFolder& folder, std::u16string_view name,
                                     std::u16string_view variant);

enum class LetterCaseProbe { RespectsCase, IgnoresCase, NameTaken, Failed };

// Whether the folder ignores letter case, found from an empty file of our own: probeName (which
// must hold lower-case ASCII letters) is made, looked for in upper case and removed. NameTaken
// when probeName exists already; Failed when it cannot be made (a read-only folder).
LetterCaseProbe probeLetterCase(const MoveFolder& folder, std::u16string_view probeName);

// What the renaming pass may read of a file beyond its name, only where an output pattern or
// the order of files needs it. Times are nanoseconds since 1970-01-01 UTC.
struct FileStat {
  bool ok = false;
  std::u16string reason;  // when not ok: the system's reason
  std::uint64_t size = 0;
  std::int64_t modified = 0;
  std::optional<std::int64_t> created;  // nothing where the file system keeps no creation time
};

// The file name of the folder at folderPath, followed through a link as the pass counts a link
// as what it points to; a dangling link gives the link's own facts.
FileStat statFile(std::u16string_view folderPath, std::u16string_view name);

// A time as this machine's clock and time zone show it.
struct LocalTime {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  int nanosecond = 0;
};

// Nothing where the time is beyond what the system's calendar converts.
std::optional<LocalTime> localTimeOf(std::int64_t time);

}  // namespace tolbrisk
