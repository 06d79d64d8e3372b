// The custom date and time formats of .NET (yyyy-MM-dd HH.mm.ss and the like) that the time
// forms of extended output patterns take, read once and written per file in the invariant
// culture.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tolbrisk/platform/filesystem.h"

namespace tolbrisk {

enum class DateField : unsigned char {
  Text,
  Year,
  Month,
  Day,
  Hour24,
  Hour12,
  Minute,
  Second,
  Fraction,
  AmPm
};

struct DatePiece {
  DateField field = DateField::Text;
  unsigned char digits = 0;  // how many the field is written with; for Year 1 or 2 keep two
  std::u16string text;       // Text
};

struct DateFormat {
  std::vector<DatePiece> pieces;
};

enum class DateFormatProblem { None, UnclosedQuote, NothingAfterEscape, RefusedLetter, RefusedRepeat };

struct DateFormatResult {
  DateFormatProblem problem = DateFormatProblem::None;
  DateFormat format;                // when there is no problem
  std::u16string_view problemText;  // the part of the format that has it
};

// Every letter that .NET's format reads and this program writes: y, M, d (one or two), H, h,
// m, s, f (up to seven), t; quoted text ('...' or "..."), \ before a character, and % before
// a single letter. Month and day names, time zones and eras are refused; every other character
// stands for itself.
DateFormatResult readDateFormat(std::u16string_view text);

void appendDate(std::u16string& output, const DateFormat& format, const LocalTime& time);

}  // namespace tolbrisk
