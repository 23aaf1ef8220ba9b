// What the line checks prepare once per file from the analysis tables
// (which do not change while a file is scanned) and from the procedure's
// list of locals, kept in FileScan::body_check_tables.
#ifndef ZENKARO_ANALYSIS_BODY_CHECK_TABLES_H_
#define ZENKARO_ANALYSIS_BODY_CHECK_TABLES_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "analysis/file_scan.h"
#include "analysis/text_scan.h"
#include "text/compare.h"
#include "text/like.h"

namespace zk {

// The character as the comparison mode sees it (ASCII folded inline: this
// runs for every character that can start a call).
inline char16_t Folded(char16_t c, bool fold) {
  if (!fold) return c;
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? c + (u'a' - u'A') : c;
  return FoldCase(c);
}

// The string function names chained by their first character as the
// comparison mode sees it, each chain in index order, so that a position is
// compared only with the names that start with its character; in front of
// the chains, the pairs of first two characters that some name starts
// with. Built once per file for each comparison mode (BodyCheckTables).
class NameChains {
 public:
  // Names past kChained, if a table ever holds that many, are compared at
  // every position by the caller.
  static constexpr size_t kChained = 64;

  // A chained name of up to kPrepared units as the line is compared with
  // it: unit j of the line matches unit j of the name when it is folded[j]
  // or written[j] (the other ASCII case of a letter when folding), or, when
  // folding, a unit past U+007F that folds to folded[j] (U+212A folds to
  // "k"). That equals comparing the folded units when each unit of folded
  // folds to itself; `fast` tells that both hold, else the name is compared
  // the plain way.
  static constexpr size_t kPrepared = 8;
  struct PreparedName {
    std::array<char16_t, kPrepared> folded;
    std::array<char16_t, kPrepared> written;
    uint8_t size;
    bool fast;
  };

  NameChains(const std::vector<StringFunction>& fns, bool fold) {
    Prepare(fns, fold);
    ascii_.fill(-1);
    pairs_.fill(0);
    ascii_pairs_.fill(0);
    literal_proof_ = true;
    const char16_t quote = Folded(u'"', fold), z = Folded(u'Z', fold);
    for (size_t k = fns.size(); k-- > 0;) {
      const Str& name = fns[k].name;
      if (!Callable(fns[k])) continue;
      for (char16_t c : name) {
        const char16_t f = Folded(c, fold);
        if (f == quote || f == z) literal_proof_ = false;
      }
      const char16_t c = Folded(name[0], fold);
      if (c < 0x80 && !((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'))) {
        letter_starts_ = false;
      }
      if (c < 0x80) {
        if (name.size() == 1) {
          for (size_t b = 0; b <= 0x80; ++b) AddPair(c, b);
        } else {
          AddPair(c, PairColumn(Folded(name[1], fold)));
        }
      }
      AddAsciiPairs(name, fold);
      if (k >= kChained) continue;
      int8_t& head = c < 0x80 ? ascii_[c] : other_;
      next_[k] = head;
      head = static_cast<int8_t>(k);
    }
  }
  // The first name that may start with the folded character c, or -1.
  // Past U+007F one chain holds every name whose first character is such a
  // character: the caller compares the first character then.
  int First(char16_t c) const { return c < 0x80 ? ascii_[c] : other_; }
  int Next(int k) const { return next_[k]; }
  // Name k, below kChained, prepared for the comparison.
  const PreparedName& Prepared(int k) const { return prepared_[k]; }
  // Whether some name starts with the folded characters c (below U+0080)
  // and c1, or is c alone.
  bool MayStartWith(char16_t c, char16_t c1) const {
    const size_t b = PairColumn(c1);
    return (pairs_[c * kPairWords + (b >> 6)] >> (b & 63)) & 1;
  }
  // MayStartWith for the characters as written, both below U+0080: one
  // bit of a table of every such pair.
  bool MayStartWithAscii(char16_t c, char16_t c1) const {
    const size_t b = size_t{c} << 7 | c1;
    return (ascii_pairs_[b >> 6] >> (b & 63)) & 1;
  }
  // An empty name is never a call.
  static bool Callable(const StringFunction& fn) { return !fn.name.empty(); }
  // Whether no name holds a quote or the first character of the
  // placeholder that stands for a literal in the masked line: then the
  // names are found in the line itself, outside its literals, just where
  // they are found in the masked line.
  bool literal_proof() const { return literal_proof_; }
  // Whether every name starts with an ASCII letter or a character past
  // U+007F as the mode sees it: an ASCII character of another kind then
  // starts none.
  bool letter_starts() const { return letter_starts_; }

 private:
  // The second characters past U+007F share one column.
  static constexpr size_t kPairWords = 3;
  static size_t PairColumn(char16_t c1) { return c1 < 0x80 ? c1 : 0x80; }
  void AddPair(char16_t c, size_t b) {
    pairs_[c * kPairWords + (b >> 6)] |= uint64_t{1} << (b & 63);
  }
  // The pairs below U+0080 that the name may start with, as written.
  void AddAsciiPairs(const Str& name, bool fold) {
    char16_t firsts[2], seconds[2];
    const size_t first_count = AsWritten(name[0], fold, firsts);
    const size_t second_count =
        name.size() > 1 ? AsWritten(name[1], fold, seconds) : 0;
    for (size_t i = 0; i < first_count; ++i) {
      if (name.size() == 1) {
        for (char16_t c1 = 0; c1 < 0x80; ++c1) AddAsciiPair(firsts[i], c1);
      }
      for (size_t j = 0; j < second_count; ++j) {
        AddAsciiPair(firsts[i], seconds[j]);
      }
    }
  }
  // The characters below U+0080 that compare as c in the mode, into out;
  // returns how many (at most 2: a letter in both cases when folding).
  static size_t AsWritten(char16_t c, bool fold, char16_t out[2]) {
    size_t count = 0;
    const char16_t folded = Folded(c, fold);
    if (folded >= 0x80) return 0;
    out[count++] = folded;
    if (fold && folded >= u'a' && folded <= u'z') {
      out[count++] = static_cast<char16_t>(folded - (u'a' - u'A'));
    }
    return count;
  }
  // The chained names for Prepared.
  void Prepare(const std::vector<StringFunction>& fns, bool fold) {
    const size_t count = std::min(fns.size(), kChained);
    for (size_t k = 0; k < count; ++k) {
      const Str& name = fns[k].name;
      PreparedName& out = prepared_[k];
      out.fast = name.size() <= kPrepared;
      if (!out.fast) continue;
      out.size = static_cast<uint8_t>(name.size());
      out.folded.fill(0);  // the units past the name are read, not used
      out.written.fill(0);
      for (size_t j = 0; j < name.size(); ++j) {
        const char16_t f = Folded(name[j], fold);
        if (Folded(f, fold) != f) out.fast = false;
        out.folded[j] = f;
        out.written[j] = fold && f >= u'a' && f <= u'z'
                             ? static_cast<char16_t>(f - (u'a' - u'A'))
                             : f;
      }
    }
  }
  void AddAsciiPair(char16_t c, char16_t c1) {
    const size_t b = size_t{c} << 7 | c1;
    ascii_pairs_[b >> 6] |= uint64_t{1} << (b & 63);
  }

  std::array<PreparedName, kChained> prepared_;
  std::array<int8_t, 128> ascii_;
  int8_t other_ = -1;
  std::array<int8_t, kChained> next_;
  std::array<uint64_t, 128 * kPairWords> pairs_;
  std::array<uint64_t, 128 * 128 / 64> ascii_pairs_;
  bool literal_proof_;
  bool letter_starts_ = true;
};

// The user words prepared for the lines of a file: each word is either a
// text that the line must hold (a plain word, or a pattern "*text*" without
// other wildcards) or a wildcard pattern matched against the whole line.
// The texts are looked for together, a few first characters at a time: one
// pass over the line per group finds every place where one of them starts.
struct UserWordIndex {
  // A word is kText (a text to find), kEveryLine (an empty text, found in
  // every line) or kPattern.
  // At most this many first characters are compared at once.
  static constexpr size_t kGroupSize = 8;
  struct Group {
    std::array<char16_t, kGroupSize> firsts{};
    size_t count = 0;  // of firsts
    // The words of firsts[j]: words[begin[j], begin[j + 1]).
    std::array<uint32_t, kGroupSize + 1> begin{};
    std::vector<uint32_t> words;
    char16_t pad = 0;  // no first character of the group
    // Bit (c1 & 63) of pairs[c & 63]: a text of the group may start with
    // c and c1 (every bit for the first character of a one-unit text).
    std::array<uint64_t, 64> pairs{};
  };
  std::vector<Str> texts;               // by user word; kText: the text
  std::vector<LikePattern> patterns;    // kPattern: the pattern read once
  std::vector<uint32_t> pattern_words;  // the kPattern words
  std::vector<Group> groups;
  // Bit k of word k / 64: user word k is kEveryLine; is found in the line
  // being checked.
  std::vector<uint64_t> every_line;
  std::vector<uint64_t> found;
};

// The procedure's locals as CountLocalUses (locals.cc) sorts them: the
// entries of FileScan::locals up to `classified`, each either a plain name
// (counted from the words of a line, chained by length and last character)
// or another one (searched for by itself). The scanner only appends to the
// list, and HandleProcedureHead, which starts it afresh, calls Reset.
struct LocalNameKinds {
  size_t classified = 0;
  std::vector<uint32_t> others;  // entries searched for one by one
  // The plain entries by ChainKey (locals.cc): the first of each chain and,
  // per entry, the next one (-1: none).
  std::array<int32_t, 64> heads = Empty();
  std::vector<int32_t> next;
  bool any_plain = false;
  // The first characters of the plain entries, bit (c & 63) for c.
  uint64_t first_chars = 0;
  // The word starts of the current line that wait for the end of their word
  // (kept from line to line for its storage).
  std::vector<size_t> waiting;
  // What the characters below U+0080 are to a use (kUseStart: a use can
  // follow it, kUseEnd: it can follow a use), and whether a type-suffix
  // character (which can follow a use) lies beyond them; made on first use.
  // `vb_classes`: the classes are those of the type-suffix characters of
  // VB6 (which the line walk then tests for in blocks of characters).
  static constexpr uint8_t kUseStart = 1, kUseEnd = 2;
  bool classes_made = false;
  bool wide_suffixes = false;
  bool vb_classes = false;
  std::array<uint8_t, 128> classes{};

  void Reset() {
    classified = 0;
    others.clear();
    // Only a plain entry sets a chain's head.
    if (any_plain) heads.fill(-1);
    next.clear();
    any_plain = false;
    first_chars = 0;
  }
  static std::array<int32_t, 64> Empty() {
    std::array<int32_t, 64> heads;
    heads.fill(-1);
    return heads;
  }
};

// A call of string function `index` found at `at` of a line.
struct StringFunctionHit {
  int index;
  size_t at;
};

struct BodyCheckTables {
  // The user words, prepared when the first line is checked for them
  // (UserWordsOf).
  std::optional<UserWordIndex> user_words;
  // The string functions' chains, by comparison mode (folded or not), made
  // on first use (held apart: kilobytes that a file of no procedure line
  // does not need), and what their search of a line keeps from line to
  // line.
  std::unique_ptr<NameChains> chains[2];
  Str masked_line;
  std::vector<StringFunctionHit> function_hits;
  LocalNameKinds local_names;
  // The elements of the last argument or declaration list split
  // (SplitArguments), kept with their storage for the next one.
  std::vector<ArgElement> argument_pool;
};

// The file's tables, made on first use (inline: this runs for every
// procedure line).
BodyCheckTables& MakeBodyCheckTables(FileScan& s);
inline BodyCheckTables& BodyCheckTablesOf(FileScan& s) {
  BodyCheckTables* tables = s.body_check_tables.get();
  return tables != nullptr ? *tables : MakeBodyCheckTables(s);
}
// The file's user words, prepared on first use (inline: this runs for
// every procedure line).
UserWordIndex& MakeUserWords(FileScan& s);
inline UserWordIndex& UserWordsOf(FileScan& s) {
  BodyCheckTables* tables = s.body_check_tables.get();
  if (tables != nullptr && tables->user_words) return *tables->user_words;
  return MakeUserWords(s);
}

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_BODY_CHECK_TABLES_H_
