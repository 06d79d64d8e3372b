// How an option's letter is read, and the exact forms the opt-in letters take. A piece that
// starts with one of these letters but takes none of its forms is no option: it is passed over
// with a line, so that the rest of a pattern cut at " -" ("-r0i^x -dummy" leaves "dummy")
// never turns a letter on. Each function takes the piece's value, the text after its letter,
// and compares it as letters are compared: without regard to case.
#pragma once

#include <optional>
#include <string_view>

#include "tolbrisk/settings/run_settings.h"

namespace tolbrisk {

// A letter lowered as .NET's simple case mapping lowers it. Only ASCII letters name an option
// or a form, and besides A-Z only U+0130 (capital I with dot, Shift+i on a Turkish keyboard)
// and U+212A (Kelvin sign) lower to one of them.
char16_t optionLetter(char16_t c);

// True when text is word, letter case aside (word is lower case ASCII).
bool isWord(std::u16string_view text, std::u16string_view word);

// True for the letters of the opt-in options, which take only the forms below and never the
// rest of a pattern that " -" cut ("-r0i^x -d" renames by ^x alone and turns no letter on).
bool isOptInLetter(char16_t letter);

// -x: the letter alone.
bool matchExtendedOutputForm(std::u16string_view value);

// -n, -nname, -ntime, -nsize, -ncreated, each optionally followed by ",desc".
std::optional<FileOrder> matchOrderForm(std::u16string_view value);

// -d (folders as well as files) and -do (folders only).
enum class FolderForm { AlsoFolders, FoldersOnly };
std::optional<FolderForm> matchFolderForm(std::u16string_view value);

// -c and -t: the letter alone.
bool matchConfirmForm(std::u16string_view value);
bool matchTallyForm(std::u16string_view value);

// -u<file>: any text that is not empty, which is the saved output's path (kept as typed).
std::optional<std::u16string_view> matchUndoForm(std::u16string_view value);

// -j alone (0: the default number of workers) or -j<N>, N from 1 to kMaxWorkers, digits only
// (leading zeros allowed).
inline constexpr int kMaxWorkers = 64;
// What -j alone gives: on a share each worker waits on its round trips, and 16 workers took a
// tree there in 0.71 of the time 8 did; on a local disk, whose own work is the floor, 16 cost
// no more than 8, even on two cores.
inline constexpr int kDefaultWorkers = 16;
std::optional<int> matchWorkersForm(std::u16string_view value);

}  // namespace tolbrisk
