#include "text/find.h"

#include <cstring>

namespace zk {

size_t FindUnit(StrView text, char16_t c, size_t from) {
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

size_t FindText(StrView text, StrView part, size_t from) {
  if (part.empty()) return from <= text.size() ? from : StrView::npos;
  if (part.size() > text.size()) return StrView::npos;
  const size_t last = text.size() - part.size();
  for (size_t at = FindUnit(text, part[0], from);
       at != StrView::npos && at <= last;
       at = FindUnit(text, part[0], at + 1)) {
    if (text.compare(at, part.size(), part) == 0) return at;
  }
  return StrView::npos;
}

}  // namespace zk
