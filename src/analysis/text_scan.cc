#include "analysis/text_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/find.h"

namespace zk {

namespace {

constexpr StrView kPlaceholder = kLiteralPlaceholder;
constexpr StrView kWordPrefixes = u" (#.-";
constexpr StrView kWordSuffixes = u" ,;().$&#@!%";

bool IsListSeparatorAt(StrView text, size_t pos) {
  return text[pos] == u',' && pos + 1 < text.size() && text[pos + 1] == u' ';
}

// Index of the quote closing the literal that opens at `open`, or npos when
// the literal is not closed. Doubled quotes inside are escaped quotes.
size_t LiteralClose(StrView text, size_t open) {
  size_t from = open + 1;
  for (;;) {
    size_t close = FindUnit(text, u'"', from);
    if (close == StrView::npos) return close;
    if (close + 1 < text.size() && text[close + 1] == u'"') {
      from = close + 2;
    } else {
      return close;
    }
  }
}

// The first unit at or after `from` that is one of `units`, or the
// text's size. Eight units compared at once, a bit pair for each unit that
// is one of them; the first set bit is the hit. The units after the last
// whole block are looked at as the last eight units of the text, without
// the bits of those before `from` or looked at already (none of which is
// a hit).
template <size_t kCount>
size_t FindAnyUnitOf(StrView text, size_t from,
                     const char16_t (&units)[kCount]) {
  const char16_t* const p = text.data();
  const size_t n = text.size();
  size_t i = from;
#if defined(__SSE2__)
  __m128i wanted[kCount];
  for (size_t k = 0; k < kCount; ++k) {
    wanted[k] = _mm_set1_epi16(static_cast<short>(units[k]));
  }
  auto block_hits = [&](size_t at) {
    const __m128i block =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    __m128i hits = _mm_cmpeq_epi16(block, wanted[0]);
    for (size_t k = 1; k < kCount; ++k) {
      hits = _mm_or_si128(hits, _mm_cmpeq_epi16(block, wanted[k]));
    }
    return static_cast<unsigned>(_mm_movemask_epi8(hits));
  };
  for (; i + 8 <= n; i += 8) {
    const unsigned hits = block_hits(i);
    if (hits != 0) return i + static_cast<size_t>(__builtin_ctz(hits)) / 2;
  }
  if (i < n && n >= 8) {
    const size_t last = n - 8;  // i - last is 1 to 7 here
    const unsigned hits = block_hits(last) & (~0u << (2 * (i - last)));
    return hits != 0 ? last + static_cast<size_t>(__builtin_ctz(hits)) / 2 : n;
  }
#endif
  for (; i < n; ++i) {
    for (size_t k = 0; k < kCount; ++k) {
      if (p[i] == units[k]) return i;
    }
  }
  return n;
}

}  // namespace

size_t FindUnitOf(StrView text, size_t from, char16_t a, char16_t b,
                  char16_t c) {
  const char16_t units[] = {a, b, c};
  return FindAnyUnitOf(text, from, units);
}

StrView TrimmedView(StrView text) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == u' ') ++b;
  while (e > b && text[e - 1] == u' ') --e;
  return text.substr(b, e - b);
}

Str StripComment(StrView text) {
  return Str(text.substr(0, StripCommentLength(text)));
}

// The comment starts at the first "'" that no literal holds: literals are
// stepped over from quote to quote.
size_t StripCommentLength(StrView text) {
  size_t apostrophe = FindUnit(text, u'\'');
  // Without an apostrophe the line keeps all its text, whatever literals it
  // holds: they need not be looked for.
  size_t quote =
      apostrophe == StrView::npos ? StrView::npos : FindUnit(text, u'"');
  while (quote < apostrophe) {  // npos when there is none
    const size_t after = SkipStringLiteral(text, quote + 1) + 1;
    if (after >= text.size()) {  // the literal runs to the end
      apostrophe = text.size();
      break;
    }
    if (apostrophe < after) apostrophe = FindUnit(text, u'\'', after);
    quote = FindUnit(text, u'"', after);
  }
  size_t i = std::min(apostrophe, text.size());
  while (i > 0 && text[i - 1] == u' ') --i;
  return i;
}

size_t SkipStringLiteral(StrView text, size_t pos) {
  for (size_t i = FindUnit(text, u'"', pos); i != StrView::npos;
       i = FindUnit(text, u'"', i + 2)) {
    // A doubled quote is an escaped quote: both are stepped over.
    if (i + 1 >= text.size() || text[i + 1] != u'"') return i;
  }
  return text.size();
}

size_t FindCloseParen(StrView text, size_t pos) {
  size_t depth = 0;  // "(" opened after pos and not yet closed
  size_t i = pos;
  while (i < text.size()) {
    // The characters that are none of the three only step on.
    i = FindUnitOf(text, i, u'"', u'(', u')');
    if (i >= text.size()) break;
    char16_t c = text[i];
    if (c == u'"') {
      i = SkipStringLiteral(text, i + 1) + 1;
      continue;
    }
    if (c == u'(') {
      ++depth;
    } else if (c == u')') {
      if (depth == 0) return i;
      --depth;
    }
    ++i;
  }
  return text.size();
}

Str MaskStringLiterals(StrView text) {
  Str masked;
  MaskStringLiterals(text, &masked);
  return masked;
}

void MaskStringLiterals(StrView text, Str* out) {
  size_t open = FindUnit(text, u'"');
  if (open == StrView::npos) {
    out->assign(text);
    return;
  }
  out->assign(text.substr(0, open));
  size_t done = open;  // text before done is already in *out
  while (open != StrView::npos) {
    size_t close = LiteralClose(text, open);
    if (close == StrView::npos) {  // unclosed: no masking
      out->assign(text);
      return;
    }
    out->append(text.substr(done, open - done));
    out->append(kPlaceholder);
    done = close + 1;
    open = FindUnit(text, u'"', done);
  }
  out->append(text.substr(done));
}

std::vector<ArgElement> SplitArguments(StrView text) {
  std::vector<ArgElement> elements;
  elements.resize(SplitArguments(text, &elements));
  return elements;
}

namespace {

// The walk of SplitArguments: add(start, end, group, head) for every
// element in order, the element being the text from start up to end
// (clamped to the text), after head when it held a parenthesised group.
// With kToClose the list ends at the first ")" that no literal or group
// holds (where FindCloseParen(text, 0) finds it): the walk steps over
// literals and groups as FindCloseParen does. Returns where the list ends
// (text.size() when nothing ends it before).
template <bool kToClose, typename Add>
size_t WalkArguments(StrView text, Add add) {
  const size_t n = text.size();
  size_t pos = 0, start = 0;
  StrView head;
  bool group = false;
  while (pos < n) {
    // The characters that are none of those looked for only step on.
    static constexpr char16_t kToCloseUnits[] = {u'"', u'(', u',', u')'};
    static constexpr char16_t kListUnits[] = {u'"', u'(', u','};
    pos = kToClose ? FindAnyUnitOf(text, pos, kToCloseUnits)
                   : FindAnyUnitOf(text, pos, kListUnits);
    if (pos >= n) break;
    if (text[pos] == u'"') {
      pos = SkipStringLiteral(text, pos + 1) + 1;
      if (pos >= n) break;
      // The character after the literal is examined at once (no quote can
      // stand there: it would have been an escaped quote).
    }
    if (text[pos] == u'(') {
      head = text.substr(start, pos - start);
      pos = FindCloseParen(text, pos + 1) + 1;
      start = pos;
      group = true;
    } else if (kToClose && text[pos] == u')') {
      if (group || pos > start) add(start, pos, group, head);
      return pos;
    } else if (IsListSeparatorAt(text, pos)) {
      add(start, pos, group, head);
      group = false;
      pos += 2;
      start = pos;
    } else {
      ++pos;
    }
  }
  if (group || pos > start) add(start, pos, group, head);
  return n;
}

// The part of text from start up to end, clamped to the text.
StrView ElementPart(StrView text, size_t start, size_t end) {
  if (start >= text.size()) return StrView();
  return text.substr(start, std::min(end, text.size()) - start);
}

}  // namespace

size_t SplitArguments(StrView text, std::vector<ArgElement>* pool) {
  size_t count = 0;
  WalkArguments<false>(text,
                       [&](size_t start, size_t end, bool group, StrView head) {
                         if (count == pool->size()) pool->emplace_back();
                         ArgElement& element = (*pool)[count++];
                         element.is_array = group;
                         element.text.assign(group ? head : StrView());
                         element.text.append(ElementPart(text, start, end));
                       });
  return count;
}

namespace {

// SplitArgumentViews, of all of text (kToClose false) or of the list that
// a ")" ends (true); returns where the list ends.
template <bool kToClose>
size_t ViewArguments(StrView text, std::vector<ArgView>* views,
                     std::vector<Str>* joined, size_t* count) {
  size_t filled = 0, groups = 0;
  const size_t list_end = WalkArguments<kToClose>(
      text, [&](size_t start, size_t end, bool group, StrView head) {
        if (filled == views->size()) views->emplace_back();
        ArgView& view = (*views)[filled++];
        view.is_array = group;
        if (!group) {
          view.text = ElementPart(text, start, end);
          return;
        }
        if (groups == joined->size()) joined->emplace_back();
        Str& element = (*joined)[groups++];
        element.assign(head);  // head and the part lie in text, not *joined
        element.append(ElementPart(text, start, end));
      });
  // The views of the joined elements, now that *joined no longer grows.
  for (size_t k = 0, g = 0; k < filled; ++k) {
    if ((*views)[k].is_array) (*views)[k].text = (*joined)[g++];
  }
  *count = filled;
  return list_end;
}

}  // namespace

size_t SplitArgumentViews(StrView text, std::vector<ArgView>* views,
                          std::vector<Str>* joined) {
  size_t count = 0;
  ViewArguments<false>(text, views, joined, &count);
  return count;
}

size_t SplitArgumentViewsToClose(StrView text, size_t from, size_t* close,
                                 std::vector<ArgView>* views,
                                 std::vector<Str>* joined) {
  size_t count = 0;
  const StrView list = text.substr(std::min(from, text.size()));
  *close = (text.size() - list.size()) +
           ViewArguments<true>(list, views, joined, &count);
  return count;
}

size_t FindSpacedAs(StrView text, size_t from) {
  // From "A" to "A" (rarer in a declaration than the spaces): the first
  // one with a space before it and "s " after it.
  const size_t n = text.size();
  for (size_t i = from + 1; i + 2 < n; ++i) {
    i = FindUnitOf(text, i, u'A', u'A', u'A');
    if (i + 2 >= n) break;
    if (text[i - 1] == u' ' && text[i + 1] == u's' && text[i + 2] == u' ') {
      return i - 1;
    }
  }
  return StrView::npos;
}

bool ContainsWord(StrView text, StrView word) {
  for (size_t i = text.find(word); i != StrView::npos;
       i = text.find(word, i + 1)) {
    size_t after = i + word.size();
    bool starts = i == 0 || kWordPrefixes.find(text[i - 1]) != StrView::npos;
    bool ends = after == text.size() ||
                kWordSuffixes.find(text[after]) != StrView::npos;
    if (starts && ends) return true;
  }
  return false;
}

}  // namespace zk
