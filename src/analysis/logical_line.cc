#include "analysis/logical_line.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analysis/analysis_error.h"

namespace zk {
namespace {

// Joins the trimmed next physical line to *line, which ends in " _".
// Returns whether the join dropped the space too.
bool JoinContinuation(JoinForm form, StrView next, Str* line) {
  bool closes_list =
      form == JoinForm::kScanner && !next.empty() && next[0] == u')';
  // Before a closing ")" the space goes too: "Foo(a _" + ")" -> "Foo(a)".
  line->resize(line->size() - (closes_list ? 2 : 1));
  line->append(next);
  return closes_list;
}

}  // namespace

void JoinContinuations(TextReader& reader, JoinForm form, Str* line,
                       int* counter, std::vector<size_t>* closing_joins) {
  Str next;
  do {
    if (!reader.ReadTrimmedLine(&next)) throw ReadPastEndError();
    ++*counter;
    const size_t joined_at = line->size() - 2;
    if (JoinContinuation(form, next, line) && closing_joins != nullptr) {
      closing_joins->push_back(joined_at);
    }
  } while (EndsInContinuation(*line));
}

namespace {

// The quotes and the apostrophes among the 8 units at low and the 8 at
// high: bit k of *quotes (of *apostrophes) is set when low[k] is one, bit
// 8 + k when high[k] is.
void QuoteAndApostropheBits(const char16_t* low, const char16_t* high,
                            unsigned* quotes, unsigned* apostrophes) {
#if defined(__SSE2__)
  // The sixteen units as bytes first: those up to U+00FF keep their value,
  // the others become 0x00 or 0xFF, neither of which is a quote or an
  // apostrophe.
  const __m128i bytes =
      _mm_packus_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(low)),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(high)));
  *quotes = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"'))));
  *apostrophes = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\''))));
#else
  *quotes = 0;
  *apostrophes = 0;
  for (unsigned k = 0; k < 16; ++k) {
    const char16_t c = k < 8 ? low[k] : high[k - 8];
    *quotes |= static_cast<unsigned>(c == u'"') << k;
    *apostrophes |= static_cast<unsigned>(c == u'\'') << k;
  }
#endif
}

// The walk of CommentCut over units [at, at + width) of a line (width up
// to 16), given their quote and apostrophe bits (bit k for unit at + k).
// *inside tells whether the walk is inside a literal before them (and after
// them on return). Returns the index of the apostrophe that starts the
// comment, or npos.
size_t CutInBlock(size_t at, unsigned width, unsigned quotes,
                  unsigned apostrophes, bool* inside, bool* quote_seen) {
  if ((quotes | apostrophes) == 0) return StrView::npos;
  // Bit k of `odd`: whether an odd number of the quotes up to unit at + k
  // stand there; an apostrophe (no quote) has the quotes before it.
  unsigned odd = quotes;
  odd ^= odd << 1;
  odd ^= odd << 2;
  odd ^= odd << 4;
  odd ^= odd << 8;
  const unsigned in_literal = *inside ? ~odd : odd;
  const unsigned comment = apostrophes & ~in_literal & ((1u << width) - 1);
  if (comment != 0) {
    const unsigned k = static_cast<unsigned>(__builtin_ctz(comment));
    if ((quotes & ((1u << k) - 1)) != 0) *quote_seen = true;
    return at + k;
  }
  if (quotes != 0) *quote_seen = true;
  if ((odd >> (width - 1)) & 1) *inside = !*inside;
  return StrView::npos;
}

}  // namespace

// One walk over the line, sixteen units at a time: a quote outside a
// literal opens one and a quote inside closes it (a doubled quote inside a
// literal closes it and opens it again, so the literal goes on, as
// SkipStringLiteral steps over it), and the first apostrophe outside a
// literal starts the comment.
size_t CommentCut(StrView line, bool* holds_quote) {
  const char16_t* const p = line.data();
  const size_t n = line.size();
  bool inside = false;
  bool quote_seen = false;
  size_t end = StrView::npos;
  unsigned quotes;
  unsigned apostrophes;
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    QuoteAndApostropheBits(p + i, p + i + 8, &quotes, &apostrophes);
    if ((quotes | apostrophes) == 0) continue;
    end = CutInBlock(i, 16, quotes, apostrophes, &inside, &quote_seen);
    if (end != StrView::npos) break;
  }
  if (end == StrView::npos && i < n) {
    // The units after the last whole block, as bits 0 to rest - 1.
    const unsigned rest = static_cast<unsigned>(n - i);
    if (n >= 16) {
      // The line's last sixteen units, of which the first 16 - rest were
      // walked already.
      QuoteAndApostropheBits(p + n - 16, p + n - 8, &quotes, &apostrophes);
      quotes >>= 16 - rest;
      apostrophes >>= 16 - rest;
    } else if (n >= 8) {
      // The first eight units and the last eight (i is 0), of which those
      // before unit 8 go.
      QuoteAndApostropheBits(p, p + n - 8, &quotes, &apostrophes);
      quotes = (quotes & 0xFF) | ((quotes >> 8 >> (16 - rest)) << 8);
      apostrophes =
          (apostrophes & 0xFF) | ((apostrophes >> 8 >> (16 - rest)) << 8);
    } else {
      // A copy padded with U+0000 (no quote, no apostrophe); i is 0.
      char16_t padded[16] = {};
      for (unsigned k = 0; k < rest; ++k) padded[k] = p[k];
      QuoteAndApostropheBits(padded, padded + 8, &quotes, &apostrophes);
    }
    end = CutInBlock(i, rest, quotes, apostrophes, &inside, &quote_seen);
  }
  if (end == StrView::npos) end = n;
  *holds_quote = quote_seen;
  while (end > 0 && line[end - 1] == u' ') --end;
  return end;
}

void ReferenceForm(StrView scanner_line,
                   const std::vector<size_t>& closing_joins, Str* reference) {
  reference->clear();
  size_t done = 0;
  for (size_t at : closing_joins) {
    reference->append(scanner_line.data() + done, at - done);
    reference->push_back(u' ');
    done = at;
  }
  reference->append(scanner_line.data() + done, scanner_line.size() - done);
}

}  // namespace zk
