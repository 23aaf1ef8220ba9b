#include "text/find.h"

#include <cstring>

namespace zk {

size_t FindText(StrView text, StrView part, size_t from) {
  if (part.empty()) return from <= text.size() ? from : StrView::npos;
  if (part.size() > text.size()) return StrView::npos;
  const size_t last = text.size() - part.size();  // the last possible start
  const char* const bytes = reinterpret_cast<const char*>(text.data());
  const char16_t first = part[0];
  const size_t rest = (part.size() - 1) * sizeof(char16_t);
  // The first character's low byte is searched for among the possible
  // starts only; as in FindUnit, a byte of another character starts no
  // match, and the rest of the part is compared byte for byte.
  for (size_t i = from; i <= last;) {
    const void* hit =
        std::memchr(bytes + 2 * i, first & 0xFF, 2 * (last + 1 - i));
    if (hit == nullptr) return StrView::npos;
    const size_t at =
        static_cast<size_t>(static_cast<const char*>(hit) - bytes) / 2;
    if (text[at] == first &&
        (rest == 0 ||
         std::memcmp(text.data() + at + 1, part.data() + 1, rest) == 0)) {
      return at;
    }
    i = at + 1;
  }
  return StrView::npos;
}

}  // namespace zk
