#include "letter_forms.h"

namespace tolbrisk {

char16_t optionLetter(char16_t c) {
  if (c >= u'A' && c <= u'Z') return char16_t(c + (u'a' - u'A'));
  if (c == u'\u0130') return u'i';
  if (c == u'\u212A') return u'k';
  return c;
}

bool isWord(std::u16string_view text, std::u16string_view word) {
  if (text.size() != word.size()) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (optionLetter(text[i]) != word[i]) return false;
  }
  return true;
}

bool matchExtendedOutputForm(std::u16string_view value) {
  return value.empty();
}

std::optional<FileOrderForm> matchOrderForm(std::u16string_view value) {
  FileOrderForm form;
  const size_t comma = value.find(u',');
  if (comma != std::u16string_view::npos) {
    if (!isWord(value.substr(comma + 1), u"desc")) return std::nullopt;
    form.descending = true;
    value = value.substr(0, comma);
  }
  constexpr struct {
    std::u16string_view word;
    FileOrderKey key;
  } kKeys[] = {{u"", FileOrderKey::Name},
               {u"name", FileOrderKey::Name},
               {u"time", FileOrderKey::Time},
               {u"size", FileOrderKey::Size},
               {u"created", FileOrderKey::Created}};
  for (const auto& [word, key] : kKeys) {
    if (isWord(value, word)) {
      form.key = key;
      return form;
    }
  }
  return std::nullopt;
}

std::optional<FolderForm> matchFolderForm(std::u16string_view value) {
  if (value.empty()) return FolderForm::AlsoFolders;
  if (isWord(value, u"o")) return FolderForm::FoldersOnly;
  return std::nullopt;
}

bool matchConfirmForm(std::u16string_view value) {
  return value.empty();
}

bool matchTallyForm(std::u16string_view value) {
  return value.empty();
}

std::optional<std::u16string_view> matchUndoForm(std::u16string_view value) {
  if (value.empty()) return std::nullopt;
  return value;
}

std::optional<int> matchWorkersForm(std::u16string_view value) {
  if (value.empty()) return 0;
  int count = 0;
  for (const char16_t digit : value) {
    if (digit < u'0' || digit > u'9') return std::nullopt;
    count = count * 10 + (digit - u'0');
    if (count > kMaxWorkers) return std::nullopt;
  }
  if (count == 0) return std::nullopt;
  return count;
}

}  // namespace tolbrisk
