// Texts of the lines a run writes that a reader of its saved output must know again, shared by
// the rooms that write them and the one that reads them.
#pragma once

#include <string_view>

namespace tolbrisk {

// The start of the banner, the first line of every run: output saved by > and then >> holds one
// for each run.
inline constexpr std::u16string_view kBannerStart = u"Tolbrisk v";
inline constexpr std::u16string_view kBannerEnd = u" Copyright (c) 2026 the Tolbrisk authors";
// Between a file's path and its new name in a renaming line: " > RegEx <n> > ".
inline constexpr std::u16string_view kRenamingMarkerStart = u" > RegEx ";
// Between the path moved from and the name given back in an undo's line.
inline constexpr std::u16string_view kUndoMarker = u" > Undo > ";
// The start of the question a run asked with -c, after its preview and before the real pass.
inline constexpr std::u16string_view kGoAheadQuestion = u"Go ahead? ";
// The acknowledgement of -c: a preview's lines follow it until the question.
inline constexpr std::u16string_view kConfirmAcknowledgement = u"Preview first, then ask";
// The acknowledgement of -o.
inline constexpr std::u16string_view kOutputOnlyAcknowledgement = u"Output only";

}  // namespace tolbrisk
