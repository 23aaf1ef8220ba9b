// MarkModuleVariableUses: the procedure lines that use module-level
// variables. A line uses a name when the line holds it and the line with its
// literals masked, with a space at each end, holds it as a whole word (a
// character of " (#.-" before it, one of " ,;().$&#@!%" after it).
//
// The words of a line are found from a bit mask of its boundary characters
// (" (#.-,;)$&@!%"), built 16 characters at a time (MarkWords); only the
// words between a word prefix and a word suffix whose length a live name
// has are looked up in the CandidateIndex.
//
// The first pass keeps the words of every procedure line (KeptWords), so
// that the cross-reference pass marks from them without reading the
// members again (MarkKeptWords).
#include "analysis/module_variable_uses.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analysis/candidate_index.h"
#include "analysis/module_variables.h"
#include "analysis/text_scan.h"
#include "text/find.h"

namespace zk {
namespace {

// The word boundary characters, which can stand on either side of a whole
// word; those of them that are no word prefix, and the one that is no word
// suffix, each with the quote: a quote next to a word is the edge of a literal
// (MarkWords): in the masked line, the "$" or the placeholder stands there.
constexpr StrView kBoundaryChars = u" (#.-,;)$&@!%";
constexpr StrView kNotPrefix = u",;)$&@!%\"";
constexpr StrView kNotSuffix = u"-\"";
// The word that the literal placeholder ZENKARO_DUMMY$ leaves in a line.
constexpr StrView kPlaceholderWord = u"ZENKARO_DUMMY";
// The local declarations, in which the first pass finds no use.
constexpr StrView kDim = u"Dim ";
constexpr StrView kStatic = u"Static ";

// The boundary characters and the quote all lie in U+0020..U+0040: one bit
// each, counted from U+0020.
constexpr uint64_t CharBits(StrView chars) {
  uint64_t bits = 0;
  for (char16_t c : chars) bits |= uint64_t{1} << (c - 0x20);
  return bits;
}
constexpr uint64_t kBoundaryBits = CharBits(kBoundaryChars);
constexpr uint64_t kNotPrefixBits = CharBits(kNotPrefix);
constexpr uint64_t kNotSuffixBits = CharBits(kNotSuffix);

// Flags the entries that `word` names; a live name has its length and its
// first and last characters (MayBeWordEnds). With check_placeholder (the word
// is one of a masked line), a word that runs into a placeholder counts only
// when the line as read holds it.
void MarkWord(CandidateIndex& index, StrView word, uint64_t hash, uint32_t file,
              bool check_placeholder, StrView line) {
  if (!index.MayBeWord(hash)) return;
  int slot = index.FindWord(word, hash);
  if (slot < 0 || !index.HasRemovable(slot, file)) return;
  if (check_placeholder && EndsWith(word, kPlaceholderWord) &&
      line.find(word) == StrView::npos) {
    return;
  }
  index.MarkUsed(slot, file);
}

// Index of the quote closing the literal whose quote is at `open` (a doubled
// quote inside is an escaped one), or npos.
size_t LiteralEnd(StrView text, size_t open) {
  size_t from = open + 1;
  for (;;) {
    size_t close = FindUnit(text, u'"', from);
    if (close == StrView::npos || close + 1 >= text.size() ||
        text[close + 1] != u'"') {
      return close;
    }
    from = close + 2;
  }
}

// Whether every literal from the one opening at `first` on is closed; if
// one is not, masking leaves the whole line as it is.
bool LiteralsClose(StrView text, size_t first) {
  for (size_t open = first; open != StrView::npos;
       open = FindUnit(text, u'"', open + 1)) {
    open = LiteralEnd(text, open);
    if (open == StrView::npos) return false;
  }
  return true;
}

#if defined(__SSE2__)
// The bytes in [first, last]: the range moved to the bottom of the signed
// bytes.
inline __m128i InRange(__m128i bytes, int first, int last) {
  const __m128i moved =
      _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(0x80 - first)));
  return _mm_cmplt_epi8(
      moved, _mm_set1_epi8(static_cast<char>(0x80 + last - first + 1)));
}
inline __m128i Is(__m128i bytes, int c) {
  return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(c)));
}

// The boundary characters among the 8 at `first` and the 8 at `second`,
// bit i for first[i] and bit 8 + i for second[i]; *quotes gets a bit for
// each quote.
inline uint32_t Boundary16(const char16_t* first, const char16_t* second,
                           uint32_t* quotes) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first));
  const __m128i high =
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(second));
  // Units up to U+00FF keep their value as a byte; the others become 0x00
  // (from U+8000 on) or 0xFF (below), neither of which is special: a
  // character that only shares a byte with "@" or a space stays a word
  // character.
  const __m128i b = _mm_packus_epi16(low, high);
  // " !()" are 20 21 28 29, the bytes that are 20 without their bits 0 and
  // 3; then "#$%&" 23-26, ",-." 2C-2E, ";" 3B, "@" 40.
  const __m128i boundary = _mm_or_si128(
      _mm_or_si128(
          _mm_cmpeq_epi8(_mm_and_si128(b, _mm_set1_epi8(~0x09)),
                         _mm_set1_epi8(0x20)),
          _mm_or_si128(InRange(b, 0x23, 0x26), InRange(b, 0x2C, 0x2E))),
      _mm_or_si128(Is(b, 0x3B), Is(b, 0x40)));
  *quotes = static_cast<uint32_t>(_mm_movemask_epi8(Is(b, 0x22)));
  return static_cast<uint32_t>(_mm_movemask_epi8(boundary));
}
#else
bool InBits(uint64_t bits, char16_t c) {
  unsigned d = static_cast<unsigned>(c) - 0x20u;
  return d <= 0x20u && ((bits >> d) & 1);
}

// The plain rule for what the SSE2 version finds 16 characters at a time.
uint32_t Boundary16(const char16_t* first, const char16_t* second,
                    uint32_t* quotes) {
  uint32_t boundary = 0;
  *quotes = 0;
  for (int i = 0; i < 16; ++i) {
    const char16_t c = i < 8 ? first[i] : second[i - 8];
    if (InBits(kBoundaryBits, c)) boundary |= uint32_t{1} << i;
    if (c == u'"') *quotes |= uint32_t{1} << i;
  }
  return boundary;
}
#endif

// The boundary characters among the 16 at p, bit i for p[i].
inline uint32_t Boundary16(const char16_t* p, uint32_t* quotes) {
  return Boundary16(p, p + 8, quotes);
}

// The boundary characters of text[k, k + 64), bit i for text[k + i];
// *quotes gets the bits of its quotes. The last part of the text is read
// from the block that ends with the text, its first bits dropped; a text
// of 8 to 15 characters from its first eight and its last eight, and a
// shorter one from a copy padded with U+0000 (a word character, not a
// quote).
inline uint64_t ChunkBoundaries(StrView text, size_t k, uint64_t* quotes) {
  const size_t n = text.size();
  const size_t count = std::min<size_t>(64, n - k);
  const char16_t* const p = text.data() + k;
  uint64_t boundary = 0;
  uint32_t q;
  *quotes = 0;
  size_t at = 0;
  for (; at + 16 <= count; at += 16) {
    boundary |= uint64_t{Boundary16(p + at, &q)} << at;
    *quotes |= uint64_t{q} << at;
  }
  if (at == count) return boundary;
  if (n >= 16) {
    const int drop = static_cast<int>(16 - (count - at));
    boundary |= uint64_t{Boundary16(p + count - 16, &q) >> drop} << at;
    *quotes |= uint64_t{q >> drop} << at;
    return boundary;
  }
  if (n >= 8) {
    // 8 to 15 characters: the first eight and the last eight (overlapping
    // them; a character read twice gives the same bit twice), no copy.
    const uint32_t both = Boundary16(p, p + n - 8, &q);
    *quotes = (q & 0xFFu) | (uint64_t{q >> 8} << (n - 8));
    return (both & 0xFFu) | (uint64_t{both >> 8} << (n - 8));
  }
  char16_t padded[16] = {};
  std::memcpy(padded, p, n * sizeof(char16_t));
  boundary = Boundary16(padded, &q);
  *quotes = q;
  return boundary;
}

// Sets the bits [begin, end) of a bit array.
void SetBits(uint64_t* bits, size_t begin, size_t end) {
  for (size_t k = begin / 64; k * 64 < end; ++k) {
    uint64_t range = ~uint64_t{0};
    if (begin > k * 64) range <<= begin - k * 64;
    if (end < k * 64 + 64) range &= (uint64_t{1} << (end - k * 64)) - 1;
    bits[k] |= range;
  }
}

int LowestBit(uint64_t w) { return __builtin_ctzll(w); }

// The literals of a text of fewer than 64 characters whose quotes are the
// bits of `quotes`, quotes included, when all of them close (else 0). A
// literal takes its quotes in pairs in order (the opening one and the
// first of a doubled quote, the second of it and the next, ..., the last
// and the closing one), and the pairs of a literal leave no character
// between them: the literals are the runs from the first quote of each pair
// to the second, and they all close when the quotes are even in number.
uint64_t ShortLiteralBits(uint64_t quotes) {
  uint64_t literals = 0;
  while (quotes != 0) {
    const int open = LowestBit(quotes);
    quotes &= quotes - 1;
    if (quotes == 0) return 0;  // unclosed: the line is read as it is
    const int close = LowestBit(quotes);
    quotes &= quotes - 1;
    literals |= (uint64_t{2} << close) - (uint64_t{1} << open);
  }
  return literals;
}

// Sets the bits of the literals of a text that holds a quote, quotes
// included, when all of them close.
void SetLiteralBits(StrView text, uint64_t* bits) {
  const size_t first = FindUnit(text, u'"');
  if (!LiteralsClose(text, first)) return;
  for (size_t open = first; open != StrView::npos;) {
    const size_t close = LiteralEnd(text, open);
    SetBits(bits, open, close + 1);
    open = FindUnit(text, u'"', close + 1);
  }
}

// Whether c, a character next to a word (a boundary character or the
// quote of a literal, all in U+0020..U+0040), is one of `bits`: no range
// test is needed (a shift takes its count modulo 64 anyway).
inline bool NextToWordIs(uint64_t bits, char16_t c) {
  return ((bits >> ((static_cast<unsigned>(c) - 0x20u) & 63u)) & 1) != 0;
}

// Whether the word [begin, end) of text (a run between boundaries, or the
// edges of the text) stands between a word prefix and a word suffix.
inline bool StandsAsWord(StrView text, size_t begin, size_t end) {
  if (begin > 0 && NextToWordIs(kNotPrefixBits, text[begin - 1])) {
    return false;
  }
  return end >= text.size() || !NextToWordIs(kNotSuffixBits, text[end]);
}

// Looks up the word [begin, end) of text when it stands between a word
// prefix and a word suffix, and a live name has its length.
inline void MarkWordAt(CandidateIndex& index, StrView text, size_t begin,
                       size_t end, uint32_t file, bool check_placeholder,
                       StrView line) {
  if (!index.MayBeWordLength(end - begin)) return;
  if (!StandsAsWord(text, begin, end)) return;
  const StrView word = text.substr(begin, end - begin);
  if (index.MayBeWordEnds(word)) {
    MarkWord(index, word, CandidateIndex::HashWordIn(text, begin, end), file,
             check_placeholder, line);
  }
}

// Calls visit(begin, end) for each word [begin, end) of a text (a line as
// read, or a masked line): the runs of
// characters between boundary characters, found from a bit array of the
// boundaries, 64 characters per element (bit i % 64 of element i / 64 for
// character i, and a bit after the last character so that the search for
// the end of a word always ends). With mask_literals (text is a line as
// read), a line whose literals all close is read as the masked line holds
// it: each literal, quotes included, is a run of boundaries, and a quote is
// neither a word prefix nor a word suffix, so that the word that runs into
// a literal (into the placeholder, in the masked line) and the one right
// after it (after the placeholder's "$") name nothing. Otherwise, or when a
// literal is unclosed, a quote is a word character like any other.
// (Whether a word stands between a word prefix and a word suffix is left
// to visit: StandsAsWord.)
template <class Visit>
inline void ForEachWord(StrView text, bool mask_literals, Visit visit) {
  const size_t n = text.size();
  if (n < 64) {
    // Most lines: the bits fit in one word, kept in a register.
    uint64_t quotes = 0;
    uint64_t boundary = n == 0 ? 0 : ChunkBoundaries(text, 0, &quotes);
    boundary |= uint64_t{1} << n;
    if (quotes != 0 && mask_literals) boundary |= ShortLiteralBits(quotes);
    uint64_t starts =
        ~boundary & ((boundary << 1) | 1) & ((uint64_t{1} << n) - 1);
    for (; starts != 0; starts &= starts - 1) {
      const int first = LowestBit(starts);
      const size_t end = first + LowestBit(boundary >> first);
      visit(static_cast<size_t>(first), end);
    }
    return;
  }
  const size_t size = n / 64 + 1;
  uint64_t local[16];
  std::vector<uint64_t> heap;
  uint64_t* bits = local;
  if (size > 16) {
    heap.resize(size);
    bits = heap.data();
  }
  uint64_t quotes = 0;
  for (size_t k = 0; k < size; ++k) {
    uint64_t chunk_quotes = 0;
    bits[k] = k * 64 < n ? ChunkBoundaries(text, k * 64, &chunk_quotes) : 0;
    quotes |= chunk_quotes;
  }
  bits[n / 64] |= uint64_t{1} << (n % 64);
  if (quotes != 0 && mask_literals) SetLiteralBits(text, bits);
  uint64_t after_boundary = 1;  // the start of the text stands for a space
  for (size_t k = 0; k < size; ++k) {
    const uint64_t boundary = bits[k];
    const uint64_t inside =
        k + 1 < size ? ~uint64_t{0} : (uint64_t{1} << (n % 64)) - 1;
    uint64_t starts = ~boundary & inside & ((boundary << 1) | after_boundary);
    after_boundary = boundary >> 63;
    for (; starts != 0; starts &= starts - 1) {
      const int first = LowestBit(starts);
      // The word ends at the next boundary, in this element or a later one.
      size_t end;
      if (const uint64_t rest = boundary >> first) {
        end = k * 64 + first + LowestBit(rest);
      } else {
        size_t j = k + 1;
        while (bits[j] == 0) ++j;
        end = j * 64 + LowestBit(bits[j]);
      }
      visit(k * 64 + first, end);
    }
  }
}

void MarkWords(CandidateIndex& index, StrView text, uint32_t file,
               bool mask_literals, bool check_placeholder, StrView line) {
  ForEachWord(text, mask_literals, [&](size_t begin, size_t end) {
    MarkWordAt(index, text, begin, end, file, check_placeholder, line);
  });
}

// Keeps the words of a procedure line for the cross-reference pass: those
// that MarkWords looks up in the line with its literals masked (without
// live names that end in the placeholder's word: CanMarkKeptWords). Those
// starting below "A" are kept too (no name they could tell is looked up:
// StartsBelowKeptWords): the lines read here (local declarations, mostly)
// hold few of them, and the test costs more than it saves.
void KeepWords(KeptWords& kept, StrView line) {
  ForEachWord(line, true, [&kept, line](size_t begin, size_t end) {
    if (StandsAsWord(line, begin, end)) {
      kept.Add(CandidateIndex::HashWordIn(line, begin, end));
    }
  });
}

// MarkWords of a line as read (masking its literals, no live name ending in
// the placeholder's word) and KeepWords in one walk: every word kept is
// hashed for the kept words, so the hash is the first filter of the lookup.
// A word that starts below "A" is neither kept nor, unless a live name
// starts so, looked up.
void MarkAndKeepWords(CandidateIndex& index, KeptWords& kept, StrView line,
                      uint32_t file) {
  const bool low_names = index.HasLowStartNames();
  ForEachWord(
      line, true,
      [&index, &kept, line, file, low_names](size_t begin, size_t end) {
        const bool keep = !CandidateIndex::StartsBelowKeptWords(line[begin]);
        if (!keep && !low_names) return;
        if (!StandsAsWord(line, begin, end)) return;
        const uint64_t hash = CandidateIndex::HashWordIn(line, begin, end);
        if (keep) kept.Add(hash);
        if (!index.MayBeWordLength(end - begin) || !index.MayBeWord(hash))
          return;
        const int slot =
            index.FindWord(StrView(line.data() + begin, end - begin), hash);
        if (slot >= 0 && index.HasRemovable(slot, file))
          index.MarkUsed(slot, file);
      });
}

// Entries whose name is no plain word: the rule as written.
__attribute__((noinline)) void MarkOddUses(CandidateIndex& index, StrView line,
                                           uint32_t file) {
  Str spaced = u" " + MaskStringLiterals(line) + u" ";
  size_t i = 0;
  while (i < index.odd_entries().size()) {
    const CandidateIndex::OddEntry& e = index.odd_entries()[i];
    bool other_file = e.list == CandidateIndex::kModuleList || e.file != file;
    if (other_file && line.find(e.name) != StrView::npos &&
        ContainsWord(spaced, e.name)) {
      index.MarkOddUsed(i);
    } else {
      ++i;
    }
  }
}

// The words of the masked line, when live names end in the placeholder's
// word; kept out of line, as MarkOddUses, since it is rare.
__attribute__((noinline)) void MarkMaskedLineWords(CandidateIndex& index,
                                                   StrView line,
                                                   uint32_t file) {
  MarkWords(index, MaskStringLiterals(line), file, false, true, line);
}

}  // namespace

void MarkModuleVariableUses(FileScan& s, const Str& line) {
  const CheckSettings& settings = s.settings();
  if (!settings.module_variable_check || settings.function_list_mode) return;
  CheckSession& session = s.ctx.state.session;
  KeptWords* kept = session.second_pass ? nullptr : session.kept_words.get();
  if (kept != nullptr && !kept->keeping()) kept = nullptr;
  // The first pass finds no use in a marked line or a local declaration;
  // the cross-reference pass reads every procedure line.
  const bool marks =
      session.second_pass ||
      (!s.line_marked && !StartsWith(line, kDim) && !StartsWith(line, kStatic));
  CandidateIndex* index = nullptr;
  if (marks && (!session.module_var_candidates.empty() ||
                !session.public_var_candidates.empty())) {
    index = &CandidateIndexOf(s);
    if (index->live() == 0) index = nullptr;
  }
  if (index == nullptr) {
    if (kept != nullptr) KeepWords(*kept, line);
    return;
  }
  const uint32_t file = s.candidate_scan.file_id;
  if (index->HasPlaceholderNames()) {
    if (kept != nullptr) KeepWords(*kept, line);
    MarkMaskedLineWords(*index, line, file);
  } else if (kept != nullptr) {
    MarkAndKeepWords(*index, *kept, line, file);
  } else {
    // A word running into a literal's placeholder names nothing: no live
    // name ends in its word.
    MarkWords(*index, line, file, true, false, line);
  }
  if (!index->odd_entries().empty()) MarkOddUses(*index, line, file);
}

bool CanMarkKeptWords(CheckSession& session, size_t members) {
  const KeptWords* kept = session.kept_words.get();
  if (kept == nullptr || !kept->keeping() || kept->members() != members) {
    return false;
  }
  // Live names the kept words cannot tell: those that are no plain word,
  // and those that a word running into a literal's placeholder may name.
  const CandidateIndex& index = CandidateIndex::Of(session);
  return index.odd_entries().empty() && !index.HasPlaceholderNames() &&
         !index.HasLowStartNames();
}

void MarkKeptWords(CheckSession& session, size_t member) {
  CandidateIndex& index = CandidateIndex::Of(session);
  if (index.live() == 0) return;
  const uint32_t file = index.FileId(session.current_source_file);
  session.kept_words->ForEachWord(member, [&](uint64_t hash) {
    if (!index.MayBeWord(hash)) return;
    index.ForEachSlotOfHash(hash, [&](int slot) {
      if (index.HasRemovable(slot, file)) index.MarkUsed(slot, file);
    });
  });
}

void KeptWordUses::Add(int slot, uint32_t file) {
  const size_t k = static_cast<size_t>(slot);
  if (k >= first_file_.size()) {
    first_file_.resize(k + 1, 0);
    both_.resize(k + 1, false);
  }
  if (both_[k] || first_file_[k] == file + 1) return;
  if (first_file_[k] == 0) {
    first_file_[k] = file + 1;
  } else {
    both_[k] = true;
  }
  uses_.emplace_back(slot, file);
}

void FindKeptWordUses(const CandidateIndex& index, const KeptWords& kept,
                      size_t member, uint32_t file, KeptWordUses* uses) {
  if (index.live() == 0) return;
  kept.ForEachWord(member, [&](uint64_t hash) {
    if (!index.MayBeWord(hash)) return;
    index.ForEachSlotOfHash(hash, [&](int slot) {
      if (index.HasRemovable(slot, file)) uses->Add(slot, file);
    });
  });
}

void MarkKeptWordUses(CandidateIndex& index, const KeptWordUses& uses) {
  for (const auto& [slot, file] : uses.uses()) {
    if (index.HasRemovable(slot, file)) index.MarkUsed(slot, file);
  }
}

}  // namespace zk
