// What the line checks prepare once per file from the analysis tables
// (which do not change while a file is scanned) and from the procedure's
// list of locals, kept in FileScan::body_check_tables.
#ifndef ZENKARO_ANALYSIS_BODY_CHECK_TABLES_H_
#define ZENKARO_ANALYSIS_BODY_CHECK_TABLES_H_

#include <algorithm>
#include <array>
#include <cstdint>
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

// The names that can be called in a line, chained by their first character
// as the comparison mode sees it, each chain in index order, so that a
// position is compared only with the names that start with its character.
// Built once per file for each of the four kinds of line (BodyCheckTables).
class NameChains {
 public:
  // Names past kChained, if a table ever holds that many, are compared at
  // every position by the caller.
  static constexpr size_t kChained = 64;

  // The names that can be called in the line: those that need a "(" only
  // when the line has one.
  NameChains(const std::vector<StringFunction>& fns, bool paren_in_line,
             bool fold) {
    ascii_.fill(-1);
    for (size_t k = std::min(fns.size(), kChained); k-- > 0;) {
      if (!Callable(fns[k], paren_in_line)) continue;
      const char16_t c = Folded(fns[k].name[0], fold);
      int8_t& head = c < 0x80 ? ascii_[c] : other_;
      next_[k] = head;
      head = static_cast<int8_t>(k);
    }
  }
  // The first name that may start with the folded character c, or -1.
  // Past U+007F one chain holds every name whose first character is such a
  // character: the caller compares the first character then.
  int First(char16_t c) const { return c < 0x80 ? ascii_[c] : other_; }
  // An empty name is never a call.
  static bool Callable(const StringFunction& fn, bool paren_in_line) {
    return !fn.name.empty() && (paren_in_line || !fn.needs_paren);
  }
  int Next(int k) const { return next_[k]; }

 private:
  std::array<int8_t, 128> ascii_;
  int8_t other_ = -1;
  std::array<int8_t, kChained> next_;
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
    heads = Empty();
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

struct BodyCheckTables {
  // The user words' wildcard patterns, read once (empty for a plain word),
  // when the first line is checked for them (UserPatternsOf).
  std::vector<LikePattern> user_patterns;
  bool user_patterns_made = false;
  // The string functions' chains, by comparison mode (folded or not) and
  // whether the line holds a "(".
  std::optional<NameChains> chains[2][2];
  LocalNameKinds local_names;
  // The elements of the last argument or declaration list split
  // (SplitArguments), kept with their storage for the next one.
  std::vector<ArgElement> argument_pool;
};

// The file's tables, made on first use.
BodyCheckTables& BodyCheckTablesOf(FileScan& s);
// The file's user word patterns, made on first use (inline: this runs for
// every procedure line).
const std::vector<LikePattern>& MakeUserPatterns(FileScan& s);
inline const std::vector<LikePattern>& UserPatternsOf(FileScan& s) {
  const BodyCheckTables* tables = s.body_check_tables.get();
  if (tables != nullptr && tables->user_patterns_made) {
    return tables->user_patterns;
  }
  return MakeUserPatterns(s);
}

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_BODY_CHECK_TABLES_H_
