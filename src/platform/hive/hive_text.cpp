#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "hive/hive.h"
#include "tolbrisk/platform/decimal_text.h"

namespace tolbrisk {
namespace {

constexpr std::u16string_view kHeader = u"Windows Registry Editor Version 5.00";
constexpr std::u16string_view kRootPrefix = u"HKEY_CLASSES_ROOT\\";

std::u16string numbered(std::size_t line, std::u16string_view what) {
  return u"line " + decimalText(line) + u": " + std::u16string(what);
}

bool startsWithRoot(std::u16string_view name) {
  if (name.size() < kRootPrefix.size()) return false;
  for (std::size_t i = 0; i < kRootPrefix.size(); ++i) {
    const char16_t c = name[i];
    const char16_t upper = c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c;
    if (upper != kRootPrefix[i]) return false;
  }
  return true;
}

// Walks the text; a line ends at a line feed, with or without a carriage return before it, so
// a file edited on Windows reads too.
struct Reader {
  std::u16string_view text;
  std::size_t at = 0;
  std::size_t line = 1;  // the number of the line that at is on

  bool atEnd() const { return at == text.size(); }
  std::u16string_view rest() const { return text.substr(at); }

  char16_t take() {
    const char16_t c = text[at++];
    if (c == u'\n') ++line;
    return c;
  }

  // The rest of the current line without its line end; moves to the start of the next line.
  std::u16string_view takeLine() {
    const std::size_t end = std::min(text.find(u'\n', at), text.size());
    std::u16string_view taken = text.substr(at, end - at);
    at = end;
    if (!atEnd()) take();
    if (!taken.empty() && taken.back() == u'\r') taken.remove_suffix(1);
    return taken;
  }
};

// The value of an @="..." line, read from just past its opening quote on line firstLine, and
// where its closing quote ends (closedAt). It may span lines, since a stored string may hold
// line breaks; only \\ and \" are escapes.
std::optional<std::u16string> takeQuoted(Reader& reader, std::size_t firstLine, std::size_t& closedAt,
                                         std::u16string& error) {
  std::u16string value;
  while (!reader.atEnd()) {
    const char16_t c = reader.take();
    if (c == u'"') {
      const std::size_t closingLine = reader.line;
      closedAt = reader.at;
      if (!reader.takeLine().empty()) {
        error = numbered(closingLine, u"text after the closing quote of the value");
        return std::nullopt;
      }
      return value;
    }
    if (c == u'\\') {
      if (reader.atEnd() || (reader.rest().front() != u'\\' && reader.rest().front() != u'"')) {
        error = numbered(reader.line, u"a backslash in the value that is not \\\\ or \\\"");
        return std::nullopt;
      }
      value.push_back(reader.take());
      continue;
    }
    value.push_back(c);
  }
  error = numbered(firstLine, u"the value has no closing quote");
  return std::nullopt;
}

void appendEscaped(std::u16string& out, std::u16string_view value) {
  for (char16_t c : value) {
    if (c == u'\\' || c == u'"') out.push_back(u'\\');
    out.push_back(c);
  }
}

}  // namespace

HiveParse parseHive(std::u16string_view text) {
  Reader reader{text};
  if (reader.takeLine() != kHeader)
    return {std::nullopt, numbered(1, u"the first line is not \"Windows Registry Editor Version 5.00\"")};

  Hive hive;
  if (reader.at >= 2 && text[reader.at - 2] == u'\r') hive.lineEnd = u"\r\n";
  std::optional<std::size_t> current;
  while (!reader.atEnd()) {
    const std::size_t number = reader.line;
    if (reader.rest().substr(0, 3) == u"@=\"") {
      if (!current) return {std::nullopt, numbered(number, u"a value before the first key")};
      HiveKey& key = hive.keys[*current];
      key.valueStart = reader.at;
      reader.at += 3;
      std::u16string error;
      std::optional<std::u16string> value = takeQuoted(reader, number, key.valueEnd, error);
      if (!value) return {std::nullopt, error};
      key.defaultValue = std::move(value);
      key.sectionEnd = reader.at;
      continue;
    }
    const std::u16string_view line = reader.takeLine();
    if (line.empty()) continue;
    if (line.size() < 2 || line.front() != u'[' || line.back() != u']') {
      return {std::nullopt,
              numbered(number, u"neither a [key name], a default value @=\"...\" nor an empty line")};
    }
    const std::u16string_view name = line.substr(1, line.size() - 2);
    if (!startsWithRoot(name) || !isStorableKeyPath(name.substr(kRootPrefix.size()))) {
      return {std::nullopt, numbered(number, u"not the name of a key below HKEY_CLASSES_ROOT")};
    }
    current = ensureKey(hive, name, KeySource::Implied);
    HiveKey& key = hive.keys[*current];
    key.source = KeySource::Listed;
    key.headerEnd = key.sectionEnd = reader.at;
  }
  hive.text = text;
  return {std::move(hive), {}};
}

std::u16string formatHive(const Hive& hive) {
  // Each key's first child and next sibling, in the order they were created; slot 0 of
  // firstChild stands for HKEY_CLASSES_ROOT, slot i + 1 for key i.
  constexpr std::size_t kNone = SIZE_MAX;
  const std::size_t count = hive.keys.size();
  std::vector<std::size_t> firstChild(count + 1, kNone), lastChild(count + 1, kNone),
      nextSibling(count, kNone);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t parent = hive.keys[i].parent;
    (lastChild[parent] == kNone ? firstChild[parent] : nextSibling[lastChild[parent]]) = i;
    lastChild[parent] = i;
  }

  const std::u16string_view lineEnd = hive.lineEnd;
  std::u16string text = hive.text;
  if (text.empty()) {
    text = kHeader;
    text += lineEnd;
  }
  // The changes, as text put in at a place of the file read in place of what it erases there.
  struct Change {
    std::size_t at;
    std::size_t erased;
    std::u16string put;
  };
  std::vector<Change> changes;
  const auto valueLine = [&](const HiveKey& key) {
    std::u16string line = u"@=\"";
    appendEscaped(line, *key.defaultValue);
    line += u'"';
    return line;
  };
  // An added key goes after the last key before it in the walk that the file lists, or else
  // after the header line.
  std::size_t after = std::min(text.find(u'\n'), text.size() - 1) + 1;

  // Each key, then its children, then its next sibling: the sibling waits on the stack below
  // the child.
  std::vector<std::size_t> waiting;
  if (firstChild[0] != kNone) waiting.push_back(firstChild[0]);
  while (!waiting.empty()) {
    const std::size_t at = waiting.back();
    waiting.pop_back();
    if (nextSibling[at] != kNone) waiting.push_back(nextSibling[at]);
    if (firstChild[at + 1] != kNone) waiting.push_back(firstChild[at + 1]);
    const HiveKey& key = hive.keys[at];
    if (key.source == KeySource::Listed) {
      after = key.sectionEnd;
      if (!key.valueChanged) continue;
      if (key.valueEnd > 0) {
        changes.push_back({key.valueStart, key.valueEnd - key.valueStart, valueLine(key)});
      } else {
        changes.push_back({key.headerEnd, 0, valueLine(key) + std::u16string(lineEnd)});
      }
    } else if (key.source == KeySource::Added || key.valueChanged) {
      std::u16string section(lineEnd);
      section += u'[';
      section += key.fullName;
      section += u']';
      section += lineEnd;
      if (key.defaultValue) {
        section += valueLine(key);
        section += lineEnd;
      }
      changes.push_back({after, 0, std::move(section)});
    }
  }
  // The walk and the file may list keys in other orders; changes at one place keep the walk's.
  std::stable_sort(changes.begin(), changes.end(),
                   [](const Change& a, const Change& b) { return a.at < b.at; });

  std::u16string written;
  std::size_t copied = 0;
  // Only the file's last line can lack its line end, which the first change after it puts in.
  bool lastLineEnded = text.back() == u'\n';
  for (const Change& change : changes) {
    written.append(text, copied, change.at - copied);
    if (change.at == text.size() && !lastLineEnded) {
      written += lineEnd;
      lastLineEnded = true;
    }
    written += change.put;
    copied = change.at + change.erased;
  }
  written.append(text, copied);
  return written;
}

}  // namespace tolbrisk
