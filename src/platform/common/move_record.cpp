#include "tolbrisk/platform/move_record.h"

#include <charconv>

#include "tolbrisk/platform/decimal_text.h"
#include "tolbrisk/platform/text_encoding.h"

namespace tolbrisk {
namespace {

constexpr std::string_view kMagic = "tolbrisk moves 1\n";

// A checksum over an intent, so that one written only in part (the run stopped within the
// write) over a longer one before it is never taken for a whole one.
std::uint32_t checksum(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

bool takeLine(std::string_view& bytes, std::string_view& line) {
  const size_t end = bytes.find('\n');
  if (end == std::string_view::npos) return false;
  line = bytes.substr(0, end);
  bytes.remove_prefix(end + 1);
  return true;
}

template <typename Number>
bool takeNumber(std::string_view& bytes, Number& value, char end) {
  const auto [past, error] = std::from_chars(bytes.data(), bytes.data() + bytes.size(), value);
  if (error != std::errc() || past == bytes.data() + bytes.size() || *past != end) return false;
  bytes.remove_prefix(static_cast<size_t>(past - bytes.data()) + 1);
  return true;
}

std::optional<MoveIntent> decodeIntent(std::string_view bytes) {
  const std::string_view whole = bytes;
  if (bytes.size() < 2 || bytes[0] != 'R' || bytes[1] < '0' || bytes[1] > '2') return std::nullopt;
  MoveIntent intent;
  intent.step = static_cast<MoveStep>(bytes[1] - '0');
  bytes.remove_prefix(2);
  size_t lengths[3] = {};
  if (!takeNumber(bytes, intent.time, ' ') || !takeNumber(bytes, lengths[0], ' ') ||
      !takeNumber(bytes, lengths[1], ' ') || !takeNumber(bytes, lengths[2], '\n')) {
    return std::nullopt;
  }
  std::string_view names[3];
  for (int i = 0; i < 3; ++i) {
    if (bytes.size() < lengths[i]) return std::nullopt;
    names[i] = bytes.substr(0, lengths[i]);
    bytes.remove_prefix(lengths[i]);
  }
  std::uint32_t sum = 0;
  const size_t body = whole.size() - bytes.size();
  if (!takeNumber(bytes, sum, '\n') || sum != checksum(whole.substr(0, body))) return std::nullopt;
  intent.from = decodeUtf8Lossless(names[0]);
  intent.to = decodeUtf8Lossless(names[1]);
  intent.aside = decodeUtf8Lossless(names[2]);
  return intent;
}

constexpr std::u16string_view kMovingStart = u".tolbrisk-", kMovingEnd = u".moving";

// Digits and a '-' after them, taken from the start of text.
bool takeDigits(std::u16string_view& text, std::uint64_t& number) {
  size_t at = 0;
  number = 0;
  for (; at < text.size() && at < 19 && text[at] >= u'0' && text[at] <= u'9'; ++at) {
    number = number * 10 + (text[at] - u'0');
  }
  if (at == 0 || at >= text.size() || text[at] != u'-') return false;
  text.remove_prefix(at + 1);
  return true;
}

}  // namespace

std::string encodeMoveRecordStart(const MoveRecordWriter& writer) {
  std::string bytes(kMagic);
  bytes.append(writer.host).append("\n").append(writer.boot).append("\n");
  bytes.append(std::to_string(writer.process)).append("\n");
  return bytes;
}

std::string encodeMoveIntent(MoveStep step, std::int64_t time, std::string_view from, std::string_view to,
                             std::string_view aside) {
  std::string bytes = "R";
  bytes.push_back(static_cast<char>('0' + static_cast<int>(step)));
  bytes.append(std::to_string(time)).append(" ");
  bytes.append(std::to_string(from.size())).append(" ").append(std::to_string(to.size())).append(" ");
  bytes.append(std::to_string(aside.size())).append("\n");
  bytes.append(from).append(to).append(aside);
  bytes.append(std::to_string(checksum(bytes))).append("\n");
  return bytes;
}

std::optional<MoveRecord> decodeMoveRecord(std::string_view bytes) {
  if (!bytes.starts_with(kMagic)) return std::nullopt;
  bytes.remove_prefix(kMagic.size());
  MoveRecord record;
  std::string_view host, boot;
  if (!takeLine(bytes, host) || !takeLine(bytes, boot) || !takeNumber(bytes, record.writer.process, '\n')) {
    return std::nullopt;
  }
  record.writer.host = host;
  record.writer.boot = boot;
  if (const std::optional<MoveIntent> intent = decodeIntent(bytes)) record.intent = *intent;
  return record;
}

bool isMoveRecordName(std::u16string_view name) {
  constexpr std::u16string_view start = u".tolbrisk-", end = u".moves";
  if (!name.starts_with(start) || !name.ends_with(end) || name.size() <= start.size() + end.size()) {
    return false;
  }
  bool digit = false;
  int dashes = 0;  // .tolbrisk-<process>.moves, or .tolbrisk-<process>-<n>.moves
  for (size_t at = start.size(); at < name.size() - end.size(); ++at) {
    const char16_t c = name[at];
    if (c == u'-' && digit && dashes++ == 0) {
      digit = false;
    } else if (c >= u'0' && c <= u'9') {
      digit = true;
    } else {
      return false;
    }
  }
  return digit;
}

std::u16string movingName(std::size_t run, std::u16string_view from, std::u16string_view to) {
  std::u16string name(kMovingStart);
  name.append(decimalText(run)).append(u"-").append(decimalText(from.size())).append(u"-");
  return name.append(from).append(to).append(kMovingEnd);
}

MovingName readMovingName(std::u16string_view name) {
  if (!name.starts_with(kMovingStart) || !name.ends_with(kMovingEnd)) return {};
  std::u16string_view rest =
      name.substr(kMovingStart.size(), name.size() - kMovingStart.size() - kMovingEnd.size());
  std::uint64_t run = 0, fromUnits = 0;
  if (!takeDigits(rest, run) || !takeDigits(rest, fromUnits) || fromUnits == 0 ||
      fromUnits >= rest.size()) {
    return {};
  }
  return {true, rest.substr(0, fromUnits), rest.substr(fromUnits)};
}

}  // namespace tolbrisk
