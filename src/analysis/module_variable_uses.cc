// MarkModuleVariableUses: the procedure lines that use module-level
// variables. A line uses a name when the line holds it and the line with its
// literals masked, with a space at each end, holds it as a whole word (a
// character of " (#.-" before it, one of " ,;().$&#@!%" after it).
#include <cstdint>

#include "analysis/candidate_index.h"
#include "analysis/module_variables.h"
#include "analysis/text_scan.h"
#include "text/find.h"

namespace zk {
namespace {

// How the characters of a line take part in words: the boundary characters
// can stand on either side of a whole word, the quote opens literals, every
// other character is a word character.
constexpr StrView kBoundaryChars = u" (#.-,;)$&@!%";
// Boundary characters that are no word prefix, and the one that is no word
// suffix.
constexpr StrView kNotPrefix = u",;)$&@!%";
constexpr char16_t kNotSuffix = u'-';
// The word that the literal placeholder ZENKARO_DUMMY$ leaves in a line.
constexpr StrView kPlaceholderWord = u"ZENKARO_DUMMY";

// The boundary characters and the quote all lie in U+0020..U+0040: one bit
// each, counted from U+0020, so that a word character costs one compare.
constexpr uint64_t CharBits(StrView chars) {
  uint64_t bits = 0;
  for (char16_t c : chars) bits |= uint64_t{1} << (c - 0x20);
  return bits;
}
constexpr uint64_t kBoundaryBits = CharBits(kBoundaryChars);
constexpr uint64_t kSpecialBits = kBoundaryBits | CharBits(u"\"");
constexpr uint64_t kNotPrefixBits = CharBits(kNotPrefix);

bool InBits(uint64_t bits, char16_t c) {
  unsigned d = static_cast<unsigned>(c) - 0x20u;
  return d <= 0x20u && ((bits >> d) & 1);
}
bool IsBoundary(char16_t c) { return InBits(kBoundaryBits, c); }
// A boundary character or a quote.
bool IsSpecial(char16_t c) { return InBits(kSpecialBits, c); }

// A word of a text, [begin, end), with the characters that stand before and
// after it in the masked line (a space at either end of the line).
struct Word {
  size_t begin, end;
  char16_t before, after;
};

// Whether the word can name a live entry as far as a cheap test tells: it
// stands between a word prefix and a word suffix, and a live name has its
// length. Runs for every word of a procedure line, before MarkWord.
bool MayMark(const CandidateIndex& index, const Word& w) {
  return !InBits(kNotPrefixBits, w.before) && w.after != kNotSuffix &&
         index.MayBeWordLength(w.end - w.begin);
}

// Flags the entries that `word` of `text` names; MayMark(index, w) holds.
// With check_placeholder (text is a masked line), a word that runs into a
// placeholder counts only when the line as read holds it.
void MarkWord(CandidateIndex& index, StrView text, const Word& w, uint32_t file,
              bool check_placeholder, StrView line) {
  StrView word = text.substr(w.begin, w.end - w.begin);
  if (!index.MayBeWordEnds(word)) return;
  uint64_t hash = CandidateIndex::HashWord(word);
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

// The words of a text in which quotes are ordinary characters (a masked
// line, or a line that masking leaves as it is).
void MarkTextWords(CandidateIndex& index, StrView text, uint32_t file,
                   bool check_placeholder, StrView line) {
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    if (IsBoundary(text[i])) {
      ++i;
      continue;
    }
    Word w{i, i, i == 0 ? u' ' : text[i - 1], u' '};
    while (i < n && !IsBoundary(text[i])) ++i;
    w.end = i;
    if (i < n) w.after = text[i];
    if (MayMark(index, w)) {
      MarkWord(index, text, w, file, check_placeholder, line);
    }
  }
}

// The words of the line as the masked line holds them, without masking it:
// a literal's placeholder ends the word that runs into it (such a word ends
// in ZENKARO_DUMMY, which no live name does: the caller made sure) and puts
// a "$" before the next one. A line with an unclosed literal is read as it
// is.
void MarkLineWords(CandidateIndex& index, StrView line, uint32_t file) {
  const size_t n = line.size();
  enum { kNotSeen, kMasked, kAsIs } literals = kNotSeen;
  char16_t before = u' ';
  size_t i = 0;
  while (i < n) {
    if (IsBoundary(line[i])) {
      before = line[i++];
      continue;
    }
    size_t begin = i;
    bool into_literal = false;
    for (; i < n; ++i) {
      if (!IsSpecial(line[i])) continue;
      if (line[i] != u'"') break;
      if (literals == kNotSeen) {
        literals = LiteralsClose(line, i) ? kMasked : kAsIs;
      }
      if (literals == kMasked) {
        into_literal = true;
        break;
      }
    }
    if (into_literal) {
      size_t close = LiteralEnd(line, i);  // closed: LiteralsClose said so
      i = close == StrView::npos ? n : close + 1;
      before = u'$';
      continue;
    }
    const Word w{begin, i, before, i < n ? line[i] : u' '};
    if (MayMark(index, w)) MarkWord(index, line, w, file, false, line);
  }
}

// Entries whose name is no plain word: the rule as written.
void MarkOddUses(CandidateIndex& index, StrView line, uint32_t file) {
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

}  // namespace

void MarkModuleVariableUses(FileScan& s, const Str& line) {
  const CheckSettings& settings = s.settings();
  if (!settings.module_variable_check || settings.function_list_mode) return;
  CheckSession& session = s.ctx.state.session;
  if (session.module_var_candidates.empty() &&
      session.public_var_candidates.empty()) {
    return;
  }
  CandidateIndex& index = CandidateIndexOf(s);
  if (index.live() == 0) return;
  uint32_t file = s.candidate_scan.file_id;
  if (index.HasPlaceholderNames()) {
    MarkTextWords(index, MaskStringLiterals(line), file, true, line);
  } else {
    MarkLineWords(index, line, file);
  }
  if (!index.odd_entries().empty()) MarkOddUses(index, line, file);
}

}  // namespace zk
