// Searches of UTF-16 text quicker than the character loops of
// std::u16string_view::find on the lines of a source file: one character is
// looked for with memchr over the text's bytes, a longer part by its first
// two characters several starts at a time. The results are those of find.
#ifndef ZENKARO_TEXT_FIND_H_
#define ZENKARO_TEXT_FIND_H_

#include <cstring>

#include "text/text.h"

namespace zk {

// text.find(c, from): the index of the first c at or after from, or npos.
// Inline: it runs several times for every line.
inline size_t FindUnit(StrView text, char16_t c, size_t from = 0) {
  const char* const bytes = reinterpret_cast<const char*>(text.data());
  const int low = c & 0xFF;
  // A byte equal to c's low byte that is part of another character (either
  // of its two bytes) starts no match: go on after that character.
  for (size_t i = from; i < text.size();) {
    const void* hit = std::memchr(bytes + 2 * i, low, 2 * (text.size() - i));
    if (hit == nullptr) return StrView::npos;
    const size_t at =
        static_cast<size_t>(static_cast<const char*>(hit) - bytes) / 2;
    if (text[at] == c) return at;
    i = at + 1;
  }
  return StrView::npos;
}
// text.find(part, from): the index of the first occurrence of part at or
// after from, or npos.
size_t FindText(StrView text, StrView part, size_t from = 0);

}  // namespace zk

#endif  // ZENKARO_TEXT_FIND_H_
