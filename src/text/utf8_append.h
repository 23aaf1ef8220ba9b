// UTF-8 appended to a buffer of the caller's, for the machine formats of the
// Linux program (gnu and github lines, the SARIF log, the baseline file),
// which write one record after another without a text of each.
#ifndef ZENKARO_TEXT_UTF8_APPEND_H_
#define ZENKARO_TEXT_UTF8_APPEND_H_

#include <cstddef>
#include <string>

#include "text/text.h"

namespace zk {

namespace utf8_append_detail {

// Writes the code point at s[*i] in UTF-8 at p (a surrogate without its
// pair as U+FFFD), moves *i past it and returns the end of what it wrote.
inline char* EncodeUtf8At(StrView s, size_t* i, char* p) {
  char32_t cp = s[*i];
  if (cp >= 0xD800 && cp < 0xDC00 && *i + 1 < s.size() && s[*i + 1] >= 0xDC00 &&
      s[*i + 1] < 0xE000) {
    cp = 0x10000 + ((cp - 0xD800) << 10) + (s[*i + 1] - 0xDC00);
    ++*i;
  } else if (cp >= 0xD800 && cp < 0xE000) {
    cp = 0xFFFD;
  }
  ++*i;
  if (cp < 0x80) {
    *p++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *p++ = static_cast<char>(0xC0 | (cp >> 6));
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    *p++ = static_cast<char>(0xE0 | (cp >> 12));
    *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *p++ = static_cast<char>(0xF0 | (cp >> 18));
    *p++ = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return p;
}

}  // namespace utf8_append_detail

// Appends s in UTF-8 to *out: the same bytes as ToUtf8(s) (a surrogate
// without its pair becomes U+FFFD). Room for the most it can take (three
// bytes a unit) is made at once and the rest cut off again.
inline void AppendUtf8(StrView s, std::string* out) {
  const size_t at = out->size();
  out->resize(at + 3 * s.size());
  char* const start = &(*out)[0];
  char* p = start + at;
  for (size_t i = 0; i < s.size();) {
    if (s[i] < 0x80) {
      *p++ = static_cast<char>(s[i++]);
    } else {
      p = utf8_append_detail::EncodeUtf8At(s, &i, p);
    }
  }
  out->resize(static_cast<size_t>(p - start));
}

}  // namespace zk

#endif  // ZENKARO_TEXT_UTF8_APPEND_H_
