// The record a run keeps in a hidden file of a folder while it moves there by more than one
// system call (a claim and a rename, or a link, a rename aside and an unlink): before each move
// it says which move is under way, so that a run stopped midway, even by SIGKILL, leaves what
// the next run needs to finish that move or put the file back. The file is
// .tolbrisk-<process>.moves (or .tolbrisk-<process>-<n>.moves), removed once the folder is done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolbrisk {

enum class MoveStep : std::uint8_t {
  None,   // no move under way: the last one ended (or its claim was refused)
  Claim,  // `to` is claimed by an empty file of ours, then `from` renamed over it
  Link,   // `to` is linked to `from`, `from` renamed aside to `aside` and removed there
};

struct MoveIntent {
  MoveStep step = MoveStep::None;
  std::int64_t time = 0;  // seconds since 1970, when the step was begun
  std::u16string from, to, aside;
};

// Who wrote a record: a run is at work while its process lives on the same boot of the same
// machine.
struct MoveRecordWriter {
  std::string host;
  std::string boot;
  std::uint64_t process = 0;
};

struct MoveRecord {
  MoveRecordWriter writer;
  MoveIntent intent;  // None where the last step written is incomplete: it was never acted on
};

// The start of a record file, written once; the intent follows at its end.
std::string encodeMoveRecordStart(const MoveRecordWriter& writer);
// An intent, from the names' bytes as the system takes them; written over the one before.
std::string encodeMoveIntent(MoveStep step, std::int64_t time, std::string_view from, std::string_view to,
                             std::string_view aside);

// What a record file holds; nothing where it is not one.
std::optional<MoveRecord> decodeMoveRecord(std::string_view bytes);

// True for the names record files have.
bool isMoveRecordName(std::u16string_view name);

// Where a volume takes hard links, a file moves with no record: its old name is renamed to a
// hidden name that says both names, .tolbrisk-<run>-<units of from>-<from><to>.moving, which is
// then linked to the new name and removed. run is a number of the run's own, so that no other
// run makes the same name.
std::u16string movingName(std::size_t run, std::u16string_view from, std::u16string_view to);

struct MovingName {
  bool found = false;  // the name is such a name
  std::u16string_view from, to;
};

MovingName readMovingName(std::u16string_view name);

}  // namespace tolbrisk
