// UTF-8 and JSON text appended to a buffer of the caller's, for the machine
// formats of the Linux program (the SARIF log, the baseline file), which
// write one record after another without a text or a JSON value of each.
#ifndef ZENKARO_TEXT_JSON_TEXT_H_
#define ZENKARO_TEXT_JSON_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text/text.h"

namespace zk {

namespace json_text_detail {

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

}  // namespace json_text_detail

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
      p = json_text_detail::EncodeUtf8At(s, &i, p);
    }
  }
  out->resize(static_cast<size_t>(p - start));
}

namespace json_text_detail {

// The length of the well-formed UTF-8 sequence at s[i] (lead byte >= 0x80),
// or 0 when the bytes there are none (overlong forms, surrogates and code
// points beyond U+10FFFF included).
inline size_t Utf8SequenceAt(std::string_view s, size_t i) {
  const auto b = [&](size_t k) { return static_cast<uint8_t>(s[i + k]); };
  const size_t left = s.size() - i;
  const uint8_t c = b(0);
  const auto cont = [&](size_t k) { return (b(k) & 0xC0) == 0x80; };
  if (c >= 0xC2 && c <= 0xDF) return left >= 2 && cont(1) ? 2 : 0;
  if (c >= 0xE0 && c <= 0xEF) {
    if (left < 3 || !cont(1) || !cont(2)) return 0;
    if (c == 0xE0 && b(1) < 0xA0) return 0;   // overlong
    if (c == 0xED && b(1) >= 0xA0) return 0;  // a surrogate
    return 3;
  }
  if (c >= 0xF0 && c <= 0xF4) {
    if (left < 4 || !cont(1) || !cont(2) || !cont(3)) return 0;
    if (c == 0xF0 && b(1) < 0x90) return 0;   // overlong
    if (c == 0xF4 && b(1) >= 0x90) return 0;  // beyond U+10FFFF
    return 4;
  }
  return 0;
}

}  // namespace json_text_detail

// Appends s as a JSON string, quotes included, exactly as nlohmann-json's
// compact dump without ensure_ascii writes it: '"' and '\' escaped, the
// control characters below U+0020 as \b \t \n \f \r or \u00xx (lower-case
// hex), everything else as it stands. Returns false, with *out as it was,
// when s is not well-formed UTF-8: the caller then lets the library write
// it (which replaces what is broken).
inline bool AppendJsonString(std::string_view s, std::string* out) {
  static const char kHex[] = "0123456789abcdef";
  const size_t start = out->size();
  out->push_back('"');
  size_t i = 0;
  while (i < s.size()) {
    // A run of bytes that go over as they stand (well-formed sequences
    // beyond ASCII included).
    size_t j = i;
    while (j < s.size()) {
      const auto c = static_cast<uint8_t>(s[j]);
      if (c >= 0x80) {
        const size_t n = json_text_detail::Utf8SequenceAt(s, j);
        if (n == 0) {
          out->resize(start);
          return false;
        }
        j += n;
        continue;
      }
      if (c < 0x20 || c == '"' || c == '\\') break;
      ++j;
    }
    out->append(s.data() + i, j - i);
    i = j;
    if (i == s.size()) break;
    const auto c = static_cast<uint8_t>(s[i]);
    out->push_back('\\');
    switch (c) {
      case '"':
        out->push_back('"');
        break;
      case '\\':
        out->push_back('\\');
        break;
      case '\b':
        out->push_back('b');
        break;
      case '\t':
        out->push_back('t');
        break;
      case '\n':
        out->push_back('n');
        break;
      case '\f':
        out->push_back('f');
        break;
      case '\r':
        out->push_back('r');
        break;
      default: {
        const char u[5] = {'u', '0', '0', kHex[c >> 4], kHex[c & 15]};
        out->append(u, 5);
        break;
      }
    }
    ++i;
  }
  out->push_back('"');
  return true;
}

// Appends what the JSON string of s in UTF-8 holds between its quotes:
// the same bytes as AppendJsonString(ToUtf8(s)) without its quotes, which
// always succeeds (ToUtf8 writes well-formed UTF-8), without the UTF-8
// text in between.
inline void AppendJsonTextChars(StrView s, std::string* out) {
  static const char kHex[] = "0123456789abcdef";
  const size_t at = out->size();
  out->resize(at + 6 * s.size());  // a control character takes six
  char* const start = &(*out)[0];
  char* p = start + at;
  for (size_t i = 0; i < s.size();) {
    const char16_t c = s[i];
    if (c >= 0x80) {
      p = json_text_detail::EncodeUtf8At(s, &i, p);
      continue;
    }
    ++i;
    if (c >= 0x20 && c != u'"' && c != u'\\') {
      *p++ = static_cast<char>(c);
      continue;
    }
    *p++ = '\\';
    switch (c) {
      case u'"':
        *p++ = '"';
        break;
      case u'\\':
        *p++ = '\\';
        break;
      case u'\b':
        *p++ = 'b';
        break;
      case u'\t':
        *p++ = 't';
        break;
      case u'\n':
        *p++ = 'n';
        break;
      case u'\f':
        *p++ = 'f';
        break;
      case u'\r':
        *p++ = 'r';
        break;
      default:
        *p++ = 'u';
        *p++ = '0';
        *p++ = '0';
        *p++ = kHex[c >> 4];
        *p++ = kHex[c & 15];
        break;
    }
  }
  out->resize(static_cast<size_t>(p - start));
}

// The JSON string of s in UTF-8, quotes included.
inline void AppendJsonText(StrView s, std::string* out) {
  out->push_back('"');
  AppendJsonTextChars(s, out);
  out->push_back('"');
}

}  // namespace zk

#endif  // ZENKARO_TEXT_JSON_TEXT_H_
