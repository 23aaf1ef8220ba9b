#include "analysis/locals.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analysis/body_check_tables.h"
#include "analysis/report.h"
#include "analysis/text_scan.h"
#include "model/finding.h"
#include "text/find.h"

namespace zk {
namespace {

constexpr StrView kUsePrefixes = u" (,#=-";
constexpr StrView kUseSuffixes = u" ().,;:";

bool IsTypeSuffix(const AnalysisTables& tables, char16_t c) {
  for (const Str& suffix : tables.type_suffix_chars) {
    if (suffix.size() == 1 && suffix[0] == c) return true;
  }
  return false;
}

// FindText(element, " As "), from space to space: in most elements the
// first space is that of " As ".
size_t FindAs(StrView element) {
  for (size_t i = FindUnit(element, u' '); i != StrView::npos;
       i = FindUnit(element, u' ', i + 1)) {
    if (i + 4 <= element.size() && element[i + 1] == u'A' &&
        element[i + 2] == u's' && element[i + 3] == u' ') {
      return i;
    }
  }
  return StrView::npos;
}

// The name an element without " As " declares: its trimmed text without a
// type-suffix character; without one it is a Variant (kind 2).
StrView UntypedName(FileScan& s, const Str& line, StrView element) {
  StrView name = TrimmedView(element);
  if (!name.empty() && IsTypeSuffix(s.tables(), name.back())) {
    name.remove_suffix(1);
  } else if (s.check(kImplicitVariant)) {
    Report(s, kImplicitVariant, s.ReportedLine(s.line_counter), StrView(), line,
           StrView());
  }
  return name;
}

// The name one element of a "Dim " / "Static " list declares; an element
// with neither " As " nor a type-suffix character is a Variant (kind 2).
StrView DeclaredName(FileScan& s, const Str& line, StrView element) {
  size_t as = FindAs(element);
  if (as != StrView::npos) return TrimmedView(element.substr(0, as));
  return UntypedName(s, line, element);
}

// A declaration list as SplitArguments splits it, when it holds neither a
// quote nor a "(" (no literal, no parenthesised group) and no more than
// kMaxPlainElements elements: the elements are then the pieces between its
// ", " separators, the last one only when it is not empty. Returns their
// number, with the end of each in ends[] (each starts two units after the
// end of the one before it), or kNotPlain.
constexpr size_t kMaxPlainElements = 32;
constexpr size_t kNotPlain = SIZE_MAX;
size_t SplitPlainList(StrView list, size_t (&ends)[kMaxPlainElements]) {
  const size_t n = list.size();
  size_t count = 0;
  for (size_t pos = 0; (pos = FindUnitOf(list, pos, u'"', u'(', u',')) < n;) {
    if (list[pos] != u',') return kNotPlain;
    if (pos + 1 < n && list[pos + 1] == u' ') {
      if (count == kMaxPlainElements) return kNotPlain;
      ends[count++] = pos;
      pos += 2;
    } else {
      ++pos;
    }
  }
  const size_t last_start = count == 0 ? 0 : ends[count - 1] + 2;
  if (n > last_start) {
    if (count == kMaxPlainElements) return kNotPlain;
    ends[count++] = n;
  }
  return count;
}

// The use prefix characters all lie in U+0020..U+005F: one bit each,
// counted from U+0020, so that a test costs one compare for most characters.
constexpr uint64_t UsePrefixBits() {
  uint64_t bits = 0;
  for (char16_t c : kUsePrefixes) bits |= uint64_t{1} << (c - 0x20);
  return bits;
}
constexpr uint64_t kUsePrefixBits = UsePrefixBits();

bool IsUsePrefix(char16_t c) {
  const unsigned d = static_cast<unsigned>(c) - 0x20u;
  return d < 64 && ((kUsePrefixBits >> d) & 1);
}

// The characters that can end a use or come before one with the
// type-suffix characters of VB6 (" ().,;:" " (,#=-" "$%&#!@"), one bit each
// from U+0020 as for the use prefixes: what AnyUseUnit16 finds, a
// character at a time (for the few units of a short name).
constexpr uint64_t VbUseUnitBits() {
  constexpr StrView kEnds = u" ().,;:$%&#!@";
  uint64_t bits = kUsePrefixBits;
  for (char16_t c : kEnds) bits |= uint64_t{1} << (c - 0x20);
  return bits;
}
constexpr uint64_t kVbUseUnitBits = VbUseUnitBits();

bool IsVbUseUnit(char16_t c) {
  const unsigned d = static_cast<unsigned>(c) - 0x20u;
  return d < 64 && ((kVbUseUnitBits >> d) & 1);
}

// Whether the occurrence of a name of length `length` at `at` is a use: it
// follows the start of the line or one of " (,#=-", and the end of the line
// or one of " ().,;:" or a type-suffix character follows it.
bool IsUseAt(const AnalysisTables& tables, StrView line, size_t at,
             size_t length) {
  if (at != 0 && !IsUsePrefix(line[at - 1])) return false;
  size_t after = at + length;
  if (after == line.size()) return true;
  char16_t next = line[after];
  return kUseSuffixes.find(next) != StrView::npos || IsTypeSuffix(tables, next);
}

void CountUse(LocalEntry& entry) {
  if (entry.use_count < INT_MAX) ++entry.use_count;
}

// The occurrences of the entry's name, each searched from the end of the
// previous one, counted or not, so the walk over the line is linear.
void CountUses(const AnalysisTables& tables, StrView text, LocalEntry& entry) {
  const StrView name = entry.name;
  for (size_t at = FindText(text, name); at != StrView::npos;
       at = FindText(text, name, at + name.size())) {
    if (IsUseAt(tables, text, at, name.size())) CountUse(entry);
  }
}

// The type-suffix characters of VB6, for which UseBits16 tests the
// classes of the characters directly.
constexpr StrView kVbTypeSuffixes = u"$%&#!@";

// The characters as a use sees them: whether a use can follow one (" (,#=-"
// or the line's start) and whether one can follow a use (" ().,;:", the
// type-suffix characters or the line's end).
class UseClasses {
 public:
  UseClasses(const AnalysisTables& tables, LocalNameKinds& kinds)
      : tables_(tables), kinds_(kinds) {
    if (kinds.classes_made) return;
    kinds.classes.fill(0);
    for (char16_t c : kUsePrefixes) kinds.classes[c] |= kStart;
    for (char16_t c : kUseSuffixes) kinds.classes[c] |= kEnd;
    kinds.wide_suffixes = false;
    for (const Str& suffix : tables.type_suffix_chars) {
      if (suffix.size() != 1) continue;
      if (suffix[0] < 0x80) {
        kinds.classes[suffix[0]] |= kEnd;
      } else {
        kinds.wide_suffixes = true;
      }
    }
    kinds.vb_classes = !kinds.wide_suffixes && kinds.classes == VbClasses();
    kinds.classes_made = true;
  }
  uint8_t Of(char16_t c) const {
    if (c < 0x80) return kinds_.classes[c];
    return kinds_.wide_suffixes && IsTypeSuffix(tables_, c) ? kEnd : 0;
  }

  static constexpr uint8_t kStart = LocalNameKinds::kUseStart;
  static constexpr uint8_t kEnd = LocalNameKinds::kUseEnd;

 private:
  // The classes with the type-suffix characters of VB6.
  static std::array<uint8_t, 128> VbClasses() {
    std::array<uint8_t, 128> classes{};
    for (char16_t c : kUsePrefixes) classes[c] |= kStart;
    for (char16_t c : kUseSuffixes) classes[c] |= kEnd;
    for (char16_t c : kVbTypeSuffixes) classes[c] |= kEnd;
    return classes;
  }

  const AnalysisTables& tables_;
  const LocalNameKinds& kinds_;
};

// The characters among the 8 units at p and the 8 at p8 that can end a use
// (*ends) and those after which a use can start (*starts), bit i for p[i]
// and bit 8 + i for p8[i], with the type-suffix characters of VB6:
// " ().,;:$%&#!@" end a use, " (,#=-" come before one.
#if defined(__SSE2__)
inline __m128i BytesIs(__m128i bytes, int c) {
  return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(c)));
}
// The bytes that are c once the bits of `ignored` are cleared.
inline __m128i BytesAre(__m128i bytes, int ignored, int c) {
  return BytesIs(
      _mm_and_si128(bytes, _mm_set1_epi8(static_cast<char>(~ignored))), c);
}
inline void UseBits16(const char16_t* p, const char16_t* p8, uint32_t* ends,
                      uint32_t* starts) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p8));
  // Units up to U+00FF keep their value as a byte; the others become 0x00
  // (from U+8000 on) or 0xFF (below), neither of which is of a class.
  const __m128i b = _mm_packus_epi16(low, high);
  // " !()" are 20 21 28 29, "#$%&" 23-26 (the bytes 23-26 moved to the
  // bottom of the signed bytes), ",." 2C 2E, ":;" 3A 3B, "@" 40.
  const __m128i suffixes = _mm_cmplt_epi8(
      _mm_add_epi8(b, _mm_set1_epi8(static_cast<char>(0x80 - 0x23))),
      _mm_set1_epi8(static_cast<char>(0x80 + 4)));
  const __m128i end = _mm_or_si128(
      _mm_or_si128(
          _mm_or_si128(BytesAre(b, 0x09, 0x20), suffixes),
          _mm_or_si128(BytesAre(b, 0x02, 0x2C), BytesAre(b, 0x01, 0x3A))),
      BytesIs(b, 0x40));
  // " (" are 20 28, "#" 23, ",-" 2C 2D, "=" 3D.
  const __m128i start =
      _mm_or_si128(_mm_or_si128(BytesAre(b, 0x08, 0x20), BytesIs(b, 0x23)),
                   _mm_or_si128(BytesAre(b, 0x01, 0x2C), BytesIs(b, 0x3D)));
  *ends = static_cast<uint32_t>(_mm_movemask_epi8(end));
  *starts = static_cast<uint32_t>(_mm_movemask_epi8(start));
}
// Whether any of the 8 units at p and the 8 at p8 can end a use or come
// before one (the union of what UseBits16 finds, with fewer tests).
inline bool AnyUseUnit16(const char16_t* p, const char16_t* p8) {
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p8));
  const __m128i b = _mm_packus_epi16(low, high);
  // " !()" 20 21 28 29, "#$%&" 23-26, ",-." 2C-2E, ":;" 3A 3B, "=" 3D,
  // "@" 40.
  const __m128i ranges = _mm_or_si128(
      _mm_cmplt_epi8(
          _mm_add_epi8(b, _mm_set1_epi8(static_cast<char>(0x80 - 0x23))),
          _mm_set1_epi8(static_cast<char>(0x80 + 4))),
      _mm_cmplt_epi8(
          _mm_add_epi8(b, _mm_set1_epi8(static_cast<char>(0x80 - 0x2C))),
          _mm_set1_epi8(static_cast<char>(0x80 + 3))));
  const __m128i any =
      _mm_or_si128(_mm_or_si128(_mm_or_si128(BytesAre(b, 0x09, 0x20), ranges),
                                BytesAre(b, 0x01, 0x3A)),
                   _mm_or_si128(BytesIs(b, 0x3D), BytesIs(b, 0x40)));
  return _mm_movemask_epi8(any) != 0;
}
#else
// The plain rule for what the SSE2 version finds 16 units at a time.
inline void UseBits16(const char16_t* p, const char16_t* p8, uint32_t* ends,
                      uint32_t* starts) {
  *ends = 0;
  *starts = 0;
  for (int i = 0; i < 16; ++i) {
    const char16_t c = i < 8 ? p[i] : p8[i - 8];
    if (c < 0x80 && (kUseSuffixes.find(c) != StrView::npos ||
                     kVbTypeSuffixes.find(c) != StrView::npos)) {
      *ends |= uint32_t{1} << i;
    }
    if (c < 0x80 && kUsePrefixes.find(c) != StrView::npos) {
      *starts |= uint32_t{1} << i;
    }
  }
}
inline bool AnyUseUnit16(const char16_t* p, const char16_t* p8) {
  uint32_t ends, starts;
  UseBits16(p, p8, &ends, &starts);
  return (ends | starts) != 0;
}
#endif

// UseBits16 for text[k, k + 64) (k below the text's size): bits past the
// text's end are 0. The last part of the text is read from the block that
// ends with the text, its first bits dropped; a text shorter than a block
// from its first 8 units and its last 8, and one shorter than 8 units from
// a copy padded with U+0000 (which is of no class).
inline void ChunkUseBits(StrView text, size_t k, uint64_t* ends,
                         uint64_t* starts) {
  const size_t n = text.size();
  const size_t count = std::min<size_t>(64, n - k);
  const char16_t* const p = text.data() + k;
  uint32_t e, st;
  *ends = 0;
  *starts = 0;
  size_t at = 0;
  for (; at + 16 <= count; at += 16) {
    UseBits16(p + at, p + at + 8, &e, &st);
    *ends |= uint64_t{e} << at;
    *starts |= uint64_t{st} << at;
  }
  if (at == count) return;
  if (n >= 16) {
    const int drop = static_cast<int>(16 - (count - at));
    UseBits16(p + count - 16, p + count - 8, &e, &st);
    *ends |= uint64_t{e >> drop} << at;
    *starts |= uint64_t{st >> drop} << at;
    return;
  }
  if (n >= 8) {
    UseBits16(p, p + n - 8, &e, &st);
    *ends = (e & 0xFF) | ((e >> 8) << (n - 8));
    *starts = (st & 0xFF) | ((st >> 8) << (n - 8));
    return;
  }
  char16_t padded[16] = {};
  for (size_t i = 0; i < n; ++i) padded[i] = p[i];
  UseBits16(padded, padded + 8, &e, &st);
  *ends = e;
  *starts = st;
}

size_t LowestBit(uint64_t w) {
  return static_cast<unsigned>(__builtin_ctzll(w));
}

// Whether any unit of the text (not empty) can end a use or come before
// one, with the type-suffix characters of VB6: the text read 16 units at a
// time, its last part from the block that ends with it (its first units
// looked at twice), one shorter than a block from its first 8 units and
// its last 8, one shorter than 8 units from a copy padded with U+0000.
bool HoldsUseUnit(StrView text) {
  const size_t n = text.size();
  const char16_t* const p = text.data();
  if (n < 8) {
    for (size_t i = 0; i < n; ++i) {
      if (IsVbUseUnit(p[i])) return true;
    }
    return false;
  }
  if (n < 16) return AnyUseUnit16(p, p + n - 8);
  size_t k = 0;
  for (; k + 16 <= n; k += 16) {
    if (AnyUseUnit16(p + k, p + k + 8)) return true;
  }
  return k < n && AnyUseUnit16(p + n - 16, p + n - 8);
}

// Whether the uses of the name can be counted from the words of the line:
// the name is not empty and holds no character that can stand before or
// after a use. Then an occurrence is a use exactly when it starts at a use
// start and runs up to the first character that can end a use (or the
// line's end); and no occurrence that the search of CountUses passes over
// (one overlapping the occurrence before it) can be a use, since the
// character before it would lie inside the name.
bool IsPlainLocalName(const UseClasses& classes, bool vb_classes,
                      StrView name) {
  if (name.empty()) return false;
  if (vb_classes) return !HoldsUseUnit(name);
  for (char16_t c : name) {
    if (classes.Of(c) != 0) return false;
  }
  return true;
}

// The chain of a plain name, from its length and its last character: a
// word can only be a name of its own chain, and most words of a line have
// no chain at all, so that they cost one look-up.
size_t ChainKey(size_t length, char16_t last) {
  return (length * 13 + last) & 63;
}

// A word can only be a plain name whose first character has the word's bit
// in LocalNameKinds::first_chars.
uint64_t FirstCharBit(char16_t c) { return uint64_t{1} << (c & 63); }

// Sorts the entries added to the list since the last line.
void ClassifyNewLocals(LocalList& locals, const UseClasses& classes,
                       LocalNameKinds& kinds) {
  if (kinds.classified > locals.size()) kinds.Reset();  // not the same list
  for (size_t k = kinds.classified; k < locals.size(); ++k) {
    const Str& name = locals[k].name;
    int32_t next = -1;
    if (IsPlainLocalName(classes, kinds.vb_classes, name)) {
      int32_t& head = kinds.heads[ChainKey(name.size(), name.back())];
      next = head;
      head = static_cast<int32_t>(k);
      kinds.any_plain = true;
      kinds.first_chars |= FirstCharBit(name[0]);
    } else if (!name.empty()) {
      kinds.others.push_back(static_cast<uint32_t>(k));
    }
    kinds.next.push_back(next);
  }
  kinds.classified = locals.size();
}

// Four units as one number, to compare them at once.
inline uint64_t FourUnits(const char16_t* p) {
  uint64_t units;
  std::memcpy(&units, p, sizeof(units));
  return units;
}

// Whether a[0, n) and b[0, n) are the same units (memcmp of them, without
// its call for the few units of a name): four at a time, the last four
// read from the end.
inline bool SameUnits(const char16_t* a, const char16_t* b, size_t n) {
  if (n < 4) {
    for (size_t k = 0; k < n; ++k) {
      if (a[k] != b[k]) return false;
    }
    return true;
  }
  for (size_t k = 0; k + 4 < n; k += 4) {
    if (FourUnits(a + k) != FourUnits(b + k)) return false;
  }
  return FourUnits(a + n - 4) == FourUnits(b + n - 4);
}

// Counts a use of every plain entry whose name is the word, from the
// first entry of the word's chain (-1: none). The first and the last
// characters are compared first; they are the whole of a shorter name.
inline void CountWord(LocalList& locals, const LocalNameKinds& kinds,
                      int32_t first, const char16_t* word, size_t length) {
  for (int32_t k = first; k >= 0; k = kinds.next[k]) {
    const Str& name = locals[k].name;
    if (name.size() == length && name[0] == word[0] &&
        name[length - 1] == word[length - 1] &&
        (length <= 2 || SameUnits(name.data() + 1, word + 1, length - 2))) {
      CountUse(locals[k]);
    }
  }
}

// The words of one line that can be uses, each looked up in the chains of
// the plain names (most words have no chain: that is looked up first).
class WordLookup {
 public:
  WordLookup(LocalList& locals, const LocalNameKinds& kinds, StrView text)
      : locals_(locals),
        kinds_(kinds),
        text_(text),
        first_chars_(kinds.first_chars) {}
  // Whether a plain name can start with text[start] (most words fail this
  // at once).
  bool MayStartAt(size_t start) const {
    return ((first_chars_ >> (text_[start] & 63)) & 1) != 0;
  }
  // The word text[start, end), not empty.
  void Look(size_t start, size_t end) const {
    const int32_t first = kinds_.heads[ChainKey(end - start, text_[end - 1])];
    if (first >= 0) {
      CountWord(locals_, kinds_, first, text_.data() + start, end - start);
    }
  }

 private:
  LocalList& locals_;
  const LocalNameKinds& kinds_;
  const StrView text_;
  const uint64_t first_chars_;
};

// The words of a line, character by character, for any table of type-suffix
// characters. The line falls into runs between the characters that can end
// a use. A run's words end where it ends: the one from its start when a use
// can start there, and one after each "=" or "-" in it (use starts that end
// no use).
void LookUpWordsOneByOne(const UseClasses& classes, StrView text,
                         const WordLookup& words,
                         std::vector<size_t>& inner_starts) {
  const size_t n = text.size();
  size_t run = 0;
  bool run_is_start = true;  // the line's start
  inner_starts.clear();
  for (size_t i = 0; i <= n; ++i) {
    const uint8_t c = i < n ? classes.Of(text[i]) : UseClasses::kEnd;
    if (c == 0) continue;
    if (c & UseClasses::kEnd) {
      if (run_is_start && i > run && words.MayStartAt(run)) words.Look(run, i);
      for (size_t start : inner_starts) {
        if (start != i && words.MayStartAt(start)) words.Look(start, i);
      }
      inner_starts.clear();
      run_is_start = (c & UseClasses::kStart) != 0;
      run = i + 1;
    } else {  // "=" or "-": a use can start after it
      inner_starts.push_back(i + 1);
    }
  }
}

// The words of a line with the type-suffix characters of VB6 (the same as
// LookUpWordsOneByOne), 64 units at a time: a word starts at the line's
// start and after each character after which a use can start, unless a use
// ends there, and runs up to the next character that can end a use (or the
// line's end). A word whose end lies in a later block waits in
// `waiting` for it (or for the end of the line, when that falls at the
// end of a block).
void LookUpWordsByBlocks(StrView text, const WordLookup& words,
                         std::vector<size_t>& waiting) {
  const size_t n = text.size();
  waiting.clear();
  uint64_t start_before = 1;  // the line's start
  for (size_t k = 0; k < n; k += 64) {
    uint64_t ends, starts;
    ChunkUseBits(text, k, &ends, &starts);
    const size_t count = std::min<size_t>(64, n - k);
    const uint64_t in_text =
        count == 64 ? ~uint64_t{0} : (uint64_t{1} << count) - 1;
    uint64_t word_starts = ((starts << 1) | start_before) & ~ends & in_text;
    start_before = starts >> 63;
    // The line's end ends a use too: in a block that holds it, it is the
    // bit after the text's, so that the words of the last block need not
    // wait for the end of the line.
    if (count < 64) ends |= uint64_t{1} << count;
    if (ends != 0 && !waiting.empty()) {
      const size_t end = k + LowestBit(ends);
      for (size_t start : waiting) words.Look(start, end);
      waiting.clear();
    }
    for (; word_starts != 0; word_starts &= word_starts - 1) {
      const size_t at = LowestBit(word_starts);
      const size_t start = k + at;
      if (!words.MayStartAt(start)) continue;
      const uint64_t later_ends = ends & (~uint64_t{0} << at);
      if (later_ends != 0) {
        words.Look(start, k + LowestBit(later_ends));
      } else {
        waiting.push_back(start);
      }
    }
  }
  for (size_t start : waiting) words.Look(start, n);
}

// The units of a declaration list of at most kShortList units that
// SplitPlainList and FindAs look for, one bit each (bit k for list[k]):
// quotes and "(" (a list holding one is not plain), commas and spaces.
constexpr size_t kShortList = 64;
struct ListBits {
  uint64_t breaks = 0, commas = 0, spaces = 0;
};

#if defined(__SSE2__)
// The bits of the 8 units at p: breaks, commas and spaces, 8 bits each.
inline void ListBits8(const char16_t* p, unsigned* breaks, unsigned* commas,
                      unsigned* spaces) {
  const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i quote_or_paren =
      _mm_or_si128(_mm_cmpeq_epi16(units, _mm_set1_epi16(u'"')),
                   _mm_cmpeq_epi16(units, _mm_set1_epi16(u'(')));
  const __m128i comma = _mm_cmpeq_epi16(units, _mm_set1_epi16(u','));
  const __m128i space = _mm_cmpeq_epi16(units, _mm_set1_epi16(u' '));
  const unsigned first = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_packs_epi16(quote_or_paren, comma)));
  *breaks = first & 0xFF;
  *commas = first >> 8;
  *spaces =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(space, space))) &
      0xFF;
}
#endif

// The bits of a list of at most kShortList units: eight units at a time,
// the last ones from the eight that end the list (their first bits
// dropped); a list shorter than eight units unit by unit.
ListBits ShortListBits(StrView list) {
  ListBits bits;
  const char16_t* const p = list.data();
  const size_t n = list.size();
  size_t k = 0;
#if defined(__SSE2__)
  unsigned b, c, sp;
  for (; k + 8 <= n; k += 8) {
    ListBits8(p + k, &b, &c, &sp);
    bits.breaks |= uint64_t{b} << k;
    bits.commas |= uint64_t{c} << k;
    bits.spaces |= uint64_t{sp} << k;
  }
  if (k < n && n >= 8) {
    const unsigned drop = static_cast<unsigned>(8 - (n - k));
    ListBits8(p + n - 8, &b, &c, &sp);
    bits.breaks |= uint64_t{b >> drop} << k;
    bits.commas |= uint64_t{c >> drop} << k;
    bits.spaces |= uint64_t{sp >> drop} << k;
    return bits;
  }
#endif
  for (; k < n; ++k) {
    const char16_t u = p[k];
    bits.breaks |= uint64_t{u == u'"' || u == u'('} << k;
    bits.commas |= uint64_t{u == u','} << k;
    bits.spaces |= uint64_t{u == u' '} << k;
  }
  return bits;
}

// What DeclaredName gives for list[start, end), with the list's spaces:
// " As " is a space that has a space three units after it and "As"
// between them.
StrView ShortListName(FileScan& s, const Str& line, StrView list, size_t start,
                      size_t end, uint64_t spaces) {
  const size_t n = end - start;
  const char16_t* const e = list.data() + start;
  const uint64_t in_element = n == 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1;
  const uint64_t own = (spaces >> start) & in_element;
  for (uint64_t at = own & (own >> 3); at != 0; at &= at - 1) {
    const size_t as = static_cast<unsigned>(__builtin_ctzll(at));
    if (e[as + 1] != u'A' || e[as + 2] != u's') continue;
    size_t b = 0, z = as;
    while (b < z && e[b] == u' ') ++b;
    while (z > b && e[z - 1] == u' ') --z;
    return StrView(e + b, z - b);
  }
  return UntypedName(s, line, StrView(e, n));
}

// The elements of a plain list of at most kShortList units (no quote, no
// "("), as SplitPlainList finds them: the pieces between its ", "
// separators, the last one only when it is not empty.
void DeclareShortList(FileScan& s, const Str& line, StrView list,
                      const ListBits& bits) {
  const size_t n = list.size();
  uint64_t separators = bits.commas & (bits.spaces >> 1);
  size_t start = 0;
  for (;;) {
    size_t end = n;
    if (separators != 0) {
      end = static_cast<unsigned>(__builtin_ctzll(separators));
      separators &= separators - 1;
    } else if (start >= n) {
      return;
    }
    s.AddLocal(ShortListName(s, line, list, start, end, bits.spaces),
               s.line_counter);
    if (end == n) return;
    start = end + 2;
  }
}

}  // namespace

// A list of up to kShortList units is read from its bits (most are:
// "Dim s As String, n As Long"); a longer one by SplitPlainList, and one
// holding a quote or a "(" by SplitArguments.
void HandleLocalDeclaration(FileScan& s, const Str& line) {
  // The line starts with "Dim " or "Static ": its first unit tells which.
  const size_t list_start = line[0] == u'D' ? 4 : 7;
  StrView list = StrView(line).substr(std::min(list_start, line.size()));
  size_t ends[kMaxPlainElements];
  size_t plain_count = kNotPlain;
  if (list.size() <= kShortList) {
    const ListBits bits = ShortListBits(list);
    if (bits.breaks == 0) {
      DeclareShortList(s, line, list, bits);
      return;
    }
  } else {
    plain_count = SplitPlainList(list, ends);
  }
  if (plain_count != kNotPlain) {
    size_t start = 0;
    for (size_t k = 0; k < plain_count; ++k) {
      const StrView element = list.substr(start, ends[k] - start);
      s.AddLocal(DeclaredName(s, line, element), s.line_counter);
      start = ends[k] + 2;
    }
    return;
  }
  std::vector<ArgElement>& elements = BodyCheckTablesOf(s).argument_pool;
  const size_t count = SplitArguments(list, &elements);
  for (size_t k = 0; k < count; ++k) {
    s.AddLocal(DeclaredName(s, line, elements[k].text), s.line_counter);
  }
  ReleaseLargePool(list, &elements);
}

// A use stands at the line's start or after a use prefix character, and a
// character that can end a use (or the line's end) follows it. The line is
// walked once, from use start to use start, and the word from
// each to the next character that can end a use is compared with the plain
// names; the other names are searched for one by one.
void CountLocalUses(FileScan& s, const Str& line) {
  if (s.locals.empty()) return;
  const StrView text = line;
  LocalNameKinds& kinds = BodyCheckTablesOf(s).local_names;
  const UseClasses classes(s.tables(), kinds);
  ClassifyNewLocals(s.locals, classes, kinds);
  for (uint32_t k : kinds.others) CountUses(s.tables(), text, s.locals[k]);
  if (!kinds.any_plain) return;
  const WordLookup words(s.locals, kinds, text);
  if (kinds.vb_classes) {
    LookUpWordsByBlocks(text, words, kinds.waiting);
  } else {
    LookUpWordsOneByOne(classes, text, words, kinds.waiting);
  }
  if (kinds.waiting.capacity() > 4096)
    std::vector<size_t>().swap(kinds.waiting);
}

void CheckUnusedLocals(FileScan& s) {
  if (!s.check(kUnusedLocal)) return;
  for (const LocalEntry& entry : s.locals) {
    if (entry.use_count != 0) continue;
    Report(s, kUnusedLocal, s.ReportedLine(entry.line), s.proc_name, StrView(),
           entry.name);
  }
}

}  // namespace zk
