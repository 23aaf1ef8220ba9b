#include "text/find.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zk {
namespace {

// Whether part (two characters or more) stands at `at` of text, its first
// two characters already known to match there.
inline bool RestMatches(const char16_t* text, size_t at, StrView part) {
  for (size_t j = 2; j < part.size(); ++j) {
    if (text[at + j] != part[j]) return false;
  }
  return true;
}

#if defined(__SSE2__)
// Bit 2i: the starts at p + i hold first and second (the odd bits are
// copies).
inline uint32_t PairMarks8(const char16_t* p, __m128i first, __m128i second) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
  return static_cast<uint32_t>(_mm_movemask_epi8(
      _mm_and_si128(_mm_cmpeq_epi16(a, first), _mm_cmpeq_epi16(b, second))));
}
#endif

}  // namespace

// A part of two characters or more is looked for by its first two
// characters, eight starts at a time (the loads read no character past the
// last one the part could end at); the rest is compared where both match.
size_t FindText(StrView text, StrView part, size_t from) {
  if (part.empty()) return from <= text.size() ? from : StrView::npos;
  if (part.size() > text.size()) return StrView::npos;
  if (part.size() == 1) return FindUnit(text, part[0], from);
  const size_t last = text.size() - part.size();  // the last possible start
  const char16_t* const t = text.data();
  size_t i = from;
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi16(static_cast<int16_t>(part[0]));
  const __m128i second = _mm_set1_epi16(static_cast<int16_t>(part[1]));
  // The starts i to i + 7 read up to t[i + 8], at most t[last + 1].
  for (; i + 7 <= last; i += 8) {
    uint32_t marks = PairMarks8(t + i, first, second) & 0x5555;
    while (marks != 0) {
      const size_t at = i + static_cast<unsigned>(__builtin_ctz(marks)) / 2;
      marks &= marks - 1;
      if (RestMatches(t, at, part)) return at;
    }
  }
  // Fewer than eight starts are left: the last eight, less those done.
  if (i <= last && last >= 7 && from + 7 <= last) {
    const size_t base = last - 7;
    uint32_t marks = (PairMarks8(t + base, first, second) & 0x5555) >>
                     (2 * (i - base)) << (2 * (i - base));
    while (marks != 0) {
      const size_t at = base + static_cast<unsigned>(__builtin_ctz(marks)) / 2;
      marks &= marks - 1;
      if (RestMatches(t, at, part)) return at;
    }
    return StrView::npos;
  }
#endif
  for (; i <= last; ++i) {
    if (t[i] == part[0] && t[i + 1] == part[1] && RestMatches(t, i, part)) {
      return i;
    }
  }
  return StrView::npos;
}

}  // namespace zk
