// What a run's saved output says was moved, read line by line: the renaming lines of real moves
// (and the lines of an undo, which have the same shape), in the order they were written. A line
// is kept as its folder and the rest after it ("name > RegEx 1 > new name"), so that memory grows
// with the moves, not with the output's other lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tolbrisk {

struct SavedMove {
  std::uint64_t lineNumber = 0;
  std::uint64_t restOffset = 0;  // into SavedMoves::rests, or wideRests when restIsWide
  std::uint32_t restLength = 0;
  std::uint32_t folder : 31 = 0;  // index into SavedMoves::folders
  std::uint32_t restIsWide : 1 = 0;
};

struct SavedMoves {
  std::vector<std::u16string> folders;
  // The rests as UTF-8, half the size of their text, except those that UTF-8 cannot carry
  // unchanged (a lone surrogate that is no escaped byte, which only a UTF-16 file can hold).
  std::string rests;
  std::u16string wideRests;
  std::vector<SavedMove> moves;
  // Lines that start like a renaming line or hold its middle but are not whole ones: a name
  // with a line break in it, written raw to a file.
  std::vector<std::uint64_t> brokenLines;
  bool outputOnly = false;    // every run saved in the file was a preview, which moved nothing
  bool endsWithMove = false;  // the last line is a renaming line: the run may have moved more
  // Read state, of the run being read (a file may hold several, appended one after another).
  bool previewing = false;   // the run is a preview (-o): its lines moved nothing
  bool confirming = false;   // the run previewed first (-c): its moves follow the question
  bool passBegun = false;    // the option lines are over
  bool previewSeen = false;  // some run was a preview
  bool passSeen = false;     // some run that was no preview began its pass
  bool lastIsMove = false;   // the last move read waits for the line after it
  // A line that starts like a renaming line but does not split waits too: the line of a new
  // name that holds a separator is followed by the line that says it was not renamed.
  bool lastIsBroken = false;
  std::uint64_t lineCount = 0;
};

// Takes in the next line of the saved output, without its line end.
void readSavedLine(SavedMoves& saved, std::u16string_view line);

// Ends the reading: says whether the last line was a move.
void finishSavedLines(SavedMoves& saved);

// The rest of a move's line, as it was read, into rest.
void loadRest(const SavedMoves& saved, const SavedMove& move, std::u16string& rest);

// One way to read a move's rest: the name it had and the name it was given.
struct MoveReading {
  std::u16string_view from;
  std::u16string_view to;
};

// Every way to split rest at a renaming line's middle (" > RegEx <n> > ") or an undo line's
// (" > Undo > ") into two names that are not empty, left to right, into readings.
void readingsOf(std::u16string_view rest, std::vector<MoveReading>& readings);

// True when rest can be read at least one way.
bool isReadable(std::u16string_view rest);

}  // namespace tolbrisk
