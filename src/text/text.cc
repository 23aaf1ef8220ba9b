/*
 * Basic operations on UTF-16 text: trimming, ASCII case change, decimal numbers and conversion
 * from and to UTF-8. Each function works on its arguments alone and shares no state. Input that
 * cannot be converted raises no error: ParseDecimal returns false, while both UTF-8 directions put
 * U+FFFD in its place and go on.
 */
#include "text/text.h"

#include <climits>

namespace zk {
namespace {

// A decoded UTF-8 sequence of len bytes is valid when it is the shortest
// form of its code point and names neither a surrogate nor a point above
// U+10FFFF.
bool ValidScalar(char32_t cp, int len) {
  // Indexed by len; the first two entries are 0 because no one-byte form can be too long. The
  // bytes C0 80 decode to 0 with len 2, below 0x80, and are refused.
  static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kShortest[len]) return false;
  return cp <= 0x10FFFF && (cp < 0xD800 || cp >= 0xE000);
}

}  // namespace

// Only U+0020 is cut; tabs and full-width spaces stay.
Str Trim(StrView s) {
  size_t b = 0, e = s.size();
  while (b < e && s[b] == u' ') ++b;
  while (e > b && s[e - 1] == u' ') --e;
  return Str(s.substr(b, e - b));
}

Str TrimLeft(StrView s) {
  size_t b = 0;
  while (b < s.size() && s[b] == u' ') ++b;
  return Str(s.substr(b));
}

Str TrimRight(StrView s) {
  size_t e = s.size();
  while (e > 0 && s[e - 1] == u' ') --e;
  return Str(s.substr(0, e));
}

bool Contains(StrView s, StrView part) { return s.find(part) != StrView::npos; }

Str UpperAscii(StrView s) {
  Str r(s);
  for (auto& c : r)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return r;
}

Str LowerAscii(StrView s) {
  Str r(s);
  for (auto& c : r)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return r;
}

Str Decimal(long long n) {
  std::string a = std::to_string(n);
  return Str(a.begin(), a.end());
}

// Blanks may surround the number but not follow its sign, and a sign alone fails. On failure
// *value keeps its old content.
bool ParseDecimal(StrView s, int* value) {
  size_t i = 0, n = s.size();
  while (i < n && s[i] == u' ') ++i;
  while (n > i && s[n - 1] == u' ') --n;
  bool negative = false;
  if (i < n && (s[i] == u'-' || s[i] == u'+')) {
    negative = s[i] == u'-';
    ++i;
  }
  if (i >= n) return false;
  long long v = 0;
  for (; i < n; ++i) {
    if (s[i] < u'0' || s[i] > u'9') return false;
    v = v * 10 + (s[i] - u'0');
    // One more than INT_MAX must pass here, since the sign is applied later: "-2147483648" is
    // valid, "2147483648" fails below. Stopping at once also keeps v from overflowing on long
    // digit runs.
    if (v > static_cast<long long>(INT_MAX) + 1) return false;
  }
  if (negative) v = -v;
  if (v > INT_MAX || v < INT_MIN) return false;
  *value = static_cast<int>(v);
  return true;
}

Str FromUtf8(std::string_view s) {
  Str out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    char32_t cp;
    int len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // A sequence cut off by the end of the text gives one U+FFFD for its lead byte; the bytes
    // after it are then judged afresh.
    if (i + len > s.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      unsigned char t = static_cast<unsigned char>(s[i + k]);
      if ((t & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (t & 0x3F);
    }
    // Only one byte is skipped, so a valid character inside the broken sequence survives: E3 81 41
    // gives U+FFFD twice, then "A".
    if (!ok || !ValidScalar(cp, len)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    i += len;
    // U+1F600 leaves 0xF600, which splits into D83D and DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

std::string ToUtf8(StrView s) {
  std::string out;
  // Three bytes a unit is the most needed, as a surrogate pair takes four for two units.
  out.reserve(s.size() * 3);
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
        s[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

}  // namespace zk
