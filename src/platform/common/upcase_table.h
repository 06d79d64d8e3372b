// How an exFAT volume compares names: every UTF-16 unit through the volume's up-case table, here
// the one every new volume gets. It maps each unit on its own, so letters that Unicode upper-cases
// only as part of a longer text, or to a letter outside its plane, keep their own (ſ, ı, ǅ, µ).
#pragma once

namespace tolbrisk {

char16_t upcaseUnit(char16_t unit);

}  // namespace tolbrisk
