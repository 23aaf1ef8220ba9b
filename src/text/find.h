// Searches of UTF-16 text that look for one character with memchr over the
// text's bytes: on the lines of a source file, mostly ASCII, that is much
// quicker than the character loop of std::u16string_view::find. The results
// are those of find.
#ifndef ZENKARO_TEXT_FIND_H_
#define ZENKARO_TEXT_FIND_H_

#include "text/text.h"

namespace zk {

// text.find(c, from): the index of the first c at or after from, or npos.
size_t FindUnit(StrView text, char16_t c, size_t from = 0);
// text.find(part, from): the index of the first occurrence of part at or
// after from, or npos.
size_t FindText(StrView text, StrView part, size_t from = 0);

}  // namespace zk

#endif  // ZENKARO_TEXT_FIND_H_
