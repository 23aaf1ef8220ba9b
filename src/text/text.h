// Small helpers on UTF-16 text. Positions are 0-based here; routines that
// mirror the checked language's 1-based positions say so in their comment.
#ifndef ZENKARO_TEXT_TEXT_H_
#define ZENKARO_TEXT_TEXT_H_

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace zk {

using Str = std::u16string;
using StrView = std::u16string_view;

// Trimming removes the space U+0020 only, never tabs.
Str Trim(StrView s);
Str TrimLeft(StrView s);
Str TrimRight(StrView s);

// Inline, compared byte for byte: they run for every line.
inline bool StartsWith(StrView s, StrView prefix) {
  return s.size() >= prefix.size() &&
         (prefix.empty() ||
          std::memcmp(s.data(), prefix.data(), prefix.size() * 2) == 0);
}
inline bool EndsWith(StrView s, StrView suffix) {
  return s.size() >= suffix.size() &&
         (suffix.empty() || std::memcmp(s.data() + (s.size() - suffix.size()),
                                        suffix.data(), suffix.size() * 2) == 0);
}
bool Contains(StrView s, StrView part);

// Upper-cases ASCII letters only (file extensions, option letters).
Str UpperAscii(StrView s);
Str LowerAscii(StrView s);

// Decimal text of n.
Str Decimal(long long n);

// Reads a decimal integer with optional surrounding spaces and sign, as the
// settings file and candidate entries hold them. Returns false when the text
// is not such a number or does not fit in 32 bits.
bool ParseDecimal(StrView s, int* value);

// Conversions for literals in tests, diagnostics and the terminal. Invalid
// sequences become U+FFFD.
Str FromUtf8(std::string_view s);
std::string ToUtf8(StrView s);

}  // namespace zk

#endif  // ZENKARO_TEXT_TEXT_H_
