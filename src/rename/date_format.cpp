#include "date_format.h"

namespace tolbrisk {
namespace {

struct FieldLetter {
  char16_t letter;
  DateField field;
  unsigned char longest;  // the most repeats that name this field; 0 where any number does
};

constexpr FieldLetter kFieldLetters[] = {
    {u'y', DateField::Year, 0},   {u'M', DateField::Month, 2},    {u'd', DateField::Day, 2},
    {u'H', DateField::Hour24, 2}, {u'h', DateField::Hour12, 2},   {u'm', DateField::Minute, 2},
    {u's', DateField::Second, 2}, {u'f', DateField::Fraction, 7}, {u't', DateField::AmPm, 2},
};

const FieldLetter* fieldLetter(char16_t c) {
  for (const FieldLetter& letter : kFieldLetters) {
    if (letter.letter == c) return &letter;
  }
  return nullptr;
}

// Letters that .NET reads as names, zones, eras or optional fractions, which this program does
// not write: taken as text they would give another name than the user meant.
bool isRefusedLetter(char16_t c) {
  return c == u'g' || c == u'z' || c == u'K' || c == u'F';
}

void appendText(DateFormat& format, std::u16string_view text) {
  if (format.pieces.empty() || format.pieces.back().field != DateField::Text) format.pieces.push_back({});
  format.pieces.back().text += text;
}

void appendDigits(std::u16string& output, long value, unsigned digits) {
  char16_t buffer[20];
  unsigned count = 0;
  do {
    buffer[count++] = char16_t(u'0' + value % 10);
    value /= 10;
  } while (value > 0);
  for (unsigned i = count; i < digits; ++i) output += u'0';
  while (count > 0) output += buffer[--count];
}

}  // namespace

DateFormatResult readDateFormat(std::u16string_view text) {
  DateFormatResult result;
  size_t at = 0;
  while (at < text.size()) {
    const char16_t c = text[at];
    if (c == u'\'' || c == u'"') {
      const size_t close = text.find(c, at + 1);
      if (close == text.npos) {
        return {DateFormatProblem::UnclosedQuote, {}, text.substr(at)};
      }
      appendText(result.format, text.substr(at + 1, close - at - 1));
      at = close + 1;
      continue;
    }
    if (c == u'\\' || c == u'%') {
      // \ makes the next character text; % makes a single letter a field of its own.
      if (at + 1 == text.size()) {
        return {DateFormatProblem::NothingAfterEscape, {}, text.substr(at)};
      }
      if (c == u'\\') {
        appendText(result.format, text.substr(at + 1, 1));
        at += 2;
        continue;
      }
      ++at;
      continue;
    }
    if (isRefusedLetter(c)) {
      return {DateFormatProblem::RefusedLetter, {}, text.substr(at, 1)};
    }
    const FieldLetter* letter = fieldLetter(c);
    if (letter == nullptr) {
      appendText(result.format, text.substr(at, 1));
      ++at;
      continue;
    }
    size_t repeats = 1;
    while (at + repeats < text.size() && text[at + repeats] == c) ++repeats;
    if (letter->longest != 0 && repeats > letter->longest) {
      return {DateFormatProblem::RefusedRepeat, {}, text.substr(at, repeats)};
    }
    result.format.pieces.push_back({letter->field, static_cast<unsigned char>(repeats), {}});
    at += repeats;
  }
  return result;
}

void appendDate(std::u16string& output, const DateFormat& format, const LocalTime& time) {
  for (const DatePiece& piece : format.pieces) {
    switch (piece.field) {
      case DateField::Text:
        output += piece.text;
        break;
      case DateField::Year:
        // One or two letters: the year of the century; more: the whole year, padded.
        if (piece.digits <= 2) {
          appendDigits(output, time.year % 100, piece.digits);
        } else {
          appendDigits(output, time.year, piece.digits);
        }
        break;
      case DateField::Month:
        appendDigits(output, time.month, piece.digits);
        break;
      case DateField::Day:
        appendDigits(output, time.day, piece.digits);
        break;
      case DateField::Hour24:
        appendDigits(output, time.hour, piece.digits);
        break;
      case DateField::Hour12:
        appendDigits(output, time.hour % 12 == 0 ? 12 : time.hour % 12, piece.digits);
        break;
      case DateField::Minute:
        appendDigits(output, time.minute, piece.digits);
        break;
      case DateField::Second:
        appendDigits(output, time.second, piece.digits);
        break;
      case DateField::Fraction: {
        long fraction = time.nanosecond;
        for (int drop = 9 - piece.digits; drop > 0; --drop) fraction /= 10;
        appendDigits(output, fraction, piece.digits);
        break;
      }
      case DateField::AmPm:
        output += piece.digits == 1 ? (time.hour < 12 ? u"A" : u"P") : (time.hour < 12 ? u"AM" : u"PM");
        break;
    }
  }
}

}  // namespace tolbrisk
