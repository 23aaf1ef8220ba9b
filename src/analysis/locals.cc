#include "analysis/locals.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "analysis/body_check_tables.h"
#include "analysis/report.h"
#include "analysis/text_scan.h"
#include "model/finding.h"
#include "text/find.h"

namespace zk {
namespace {

constexpr StrView kAs = u" As ";
constexpr StrView kUsePrefixes = u" (,#=-";
constexpr StrView kUseSuffixes = u" ().,;:";

bool IsTypeSuffix(const AnalysisTables& tables, char16_t c) {
  for (const Str& suffix : tables.type_suffix_chars) {
    if (suffix.size() == 1 && suffix[0] == c) return true;
  }
  return false;
}

// The name one element of a "Dim " / "Static " list declares; an element
// with neither " As " nor a type-suffix character is a Variant (kind 2).
StrView DeclaredName(FileScan& s, const Str& line, StrView element) {
  size_t as = FindText(element, kAs);
  if (as != StrView::npos) return TrimmedView(element.substr(0, as));
  StrView name = TrimmedView(element);
  if (!name.empty() && IsTypeSuffix(s.tables(), name.back())) {
    name.remove_suffix(1);
  } else if (s.check(kImplicitVariant)) {
    Report(s, kImplicitVariant, s.ReportedLine(s.line_counter), StrView(), line,
           StrView());
  }
  return name;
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
    kinds.classes_made = true;
  }
  uint8_t Of(char16_t c) const {
    if (c < 0x80) return kinds_.classes[c];
    return kinds_.wide_suffixes && IsTypeSuffix(tables_, c) ? kEnd : 0;
  }

  static constexpr uint8_t kStart = LocalNameKinds::kUseStart;
  static constexpr uint8_t kEnd = LocalNameKinds::kUseEnd;

 private:
  const AnalysisTables& tables_;
  const LocalNameKinds& kinds_;
};

// Whether the uses of the name can be counted from the words of the line:
// the name is not empty and holds no character that can stand before or
// after a use. Then an occurrence is a use exactly when it starts at a use
// start and runs up to the first character that can end a use (or the
// line's end); and no occurrence that the search of CountUses passes over
// (one overlapping the occurrence before it) can be a use, since the
// character before it would lie inside the name.
bool IsPlainLocalName(const UseClasses& classes, StrView name) {
  if (name.empty()) return false;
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

// Sorts the entries added to the list since the last line.
void ClassifyNewLocals(std::vector<LocalEntry>& locals,
                       const UseClasses& classes, LocalNameKinds& kinds) {
  if (kinds.classified > locals.size()) kinds.Reset();  // not the same list
  for (size_t k = kinds.classified; k < locals.size(); ++k) {
    const Str& name = locals[k].name;
    int32_t next = -1;
    if (IsPlainLocalName(classes, name)) {
      int32_t& head = kinds.heads[ChainKey(name.size(), name.back())];
      next = head;
      head = static_cast<int32_t>(k);
      kinds.any_plain = true;
    } else if (!name.empty()) {
      kinds.others.push_back(static_cast<uint32_t>(k));
    }
    kinds.next.push_back(next);
  }
  kinds.classified = locals.size();
}

// Counts a use of every plain entry whose name is the word, from the
// first entry of the word's chain (-1: none).
void CountWord(std::vector<LocalEntry>& locals, const LocalNameKinds& kinds,
               int32_t first, StrView word) {
  for (int32_t k = first; k >= 0; k = kinds.next[k]) {
    const Str& name = locals[k].name;
    if (name.size() == word.size() && name[0] == word[0] &&
        name.back() == word.back() &&
        std::memcmp(name.data(), word.data(), word.size() * sizeof(char16_t)) ==
            0) {
      CountUse(locals[k]);
    }
  }
}

}  // namespace

void HandleLocalDeclaration(FileScan& s, const Str& line) {
  size_t list_start = StartsWith(line, u"Dim ") ? 4 : 7;  // else "Static "
  StrView list = StrView(line).substr(std::min(list_start, line.size()));
  std::vector<ArgElement>& elements = BodyCheckTablesOf(s).argument_pool;
  const size_t count = SplitArguments(list, &elements);
  for (size_t k = 0; k < count; ++k) {
    s.AddLocal(DeclaredName(s, line, elements[k].text), s.line_counter);
  }
  ReleaseLargePool(list, &elements);
}

// A use stands at the line's start or after a use prefix character, and a
// character that can end a use (or the line's end) follows it. The line is
// walked once, from use start to use start, and the word from each to the
// next character that can end a use is compared with the plain names; the
// other names are searched for one by one.
void CountLocalUses(FileScan& s, const Str& line) {
  if (s.locals.empty()) return;
  const StrView text = line;
  LocalNameKinds& kinds = BodyCheckTablesOf(s).local_names;
  const UseClasses classes(s.tables(), kinds);
  ClassifyNewLocals(s.locals, classes, kinds);
  for (uint32_t k : kinds.others) CountUses(s.tables(), text, s.locals[k]);
  if (!kinds.any_plain) return;
  // Kept from line to line: this runs for every procedure line.
  thread_local std::vector<size_t> inner_starts;
  // The line falls into runs between the characters that can end a use.
  // A run's words end where it ends: the one from its start when a use can
  // start there, and one after each "=" or "-" in it (use starts that end
  // no use).
  const size_t n = text.size();
  // A copy of the table, which the compiler then knows nothing writes.
  const std::array<uint8_t, 128> table = kinds.classes;
  size_t run = 0;
  bool run_is_start = true;  // the line's start
  inner_starts.clear();
  for (size_t i = 0;; ++i) {
    uint8_t c = UseClasses::kEnd;  // at the line's end
    for (; i < n; ++i) {  // the characters that are neither pass quickly
      const char16_t ch = text[i];
      c = ch < 0x80 ? table[ch] : classes.Of(ch);
      if (c != 0) break;
    }
    if (i >= n) c = UseClasses::kEnd;
    if (c & UseClasses::kEnd) {
      // Most words have no chain: that is looked up here.
      if (run_is_start && i > run) {
        const int32_t first = kinds.heads[ChainKey(i - run, text[i - 1])];
        if (first >= 0) {
          CountWord(s.locals, kinds, first, text.substr(run, i - run));
        }
      }
      for (size_t start : inner_starts) {
        if (i == start) continue;
        const int32_t first = kinds.heads[ChainKey(i - start, text[i - 1])];
        if (first >= 0) {
          CountWord(s.locals, kinds, first, text.substr(start, i - start));
        }
      }
      inner_starts.clear();
      if (i >= n) break;
      run_is_start = (c & UseClasses::kStart) != 0;
      run = i + 1;
    } else {  // "=" or "-": a use can start after it
      inner_starts.push_back(i + 1);
    }
  }
  if (inner_starts.capacity() > 4096) std::vector<size_t>().swap(inner_starts);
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
