#include "analysis/locals.h"

#include <algorithm>
#include <climits>
#include <cstdint>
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
Str DeclaredName(FileScan& s, const Str& line, StrView element) {
  size_t as = element.find(kAs);
  if (as != StrView::npos) return Trim(element.substr(0, as));
  Str name = Trim(element);
  if (!name.empty() && IsTypeSuffix(s.tables(), name.back())) {
    name.pop_back();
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

// The characters that can follow a use (" ().,;:" and the type-suffix
// characters): one bit each for U+0020..U+005F, where all of them lie
// (others, should a table hold one, are looked up in it).
class UseEnds {
 public:
  explicit UseEnds(const AnalysisTables& tables) : tables_(tables) {
    for (char16_t c : kUseSuffixes) Set(c);
    for (const Str& suffix : tables.type_suffix_chars) {
      if (suffix.size() == 1 && !Set(suffix[0])) others_ = true;
    }
  }
  bool IsEnd(char16_t c) const {
    const unsigned d = static_cast<unsigned>(c) - 0x20u;
    if (d < 64) return (bits_ >> d) & 1;
    return others_ && IsTypeSuffix(tables_, c);
  }

 private:
  bool Set(char16_t c) {
    const unsigned d = static_cast<unsigned>(c) - 0x20u;
    if (d >= 64) return false;
    bits_ |= uint64_t{1} << d;
    return true;
  }
  const AnalysisTables& tables_;
  uint64_t bits_ = 0;
  bool others_ = false;
};

// Whether the uses of the name can be counted from the words of the line:
// the name is not empty and holds no character that can stand before or
// after a use. Then an occurrence is a use exactly when it starts at a use
// start and runs up to the first character that can end a use (or the
// line's end); and no occurrence that the search of CountUses passes over
// (one overlapping the occurrence before it) can be a use, since the
// character before it would lie inside the name.
bool IsPlainLocalName(const UseEnds& ends, StrView name) {
  if (name.empty()) return false;
  for (char16_t c : name) {
    if (IsUsePrefix(c) || ends.IsEnd(c)) return false;
  }
  return true;
}

}  // namespace

void HandleLocalDeclaration(FileScan& s, const Str& line) {
  size_t list_start = StartsWith(line, u"Dim ") ? 4 : 7;  // else "Static "
  StrView list = StrView(line).substr(std::min(list_start, line.size()));
  for (const ArgElement& element : SplitArguments(list)) {
    Str name = DeclaredName(s, line, element.text);
    s.locals.push_back(LocalEntry{std::move(name), 0, s.line_counter});
  }
}

// A use stands at the line's start or after a use prefix character, and a
// character that can end a use (or the line's end) follows it. The line is
// walked once, from use start to use start, and the word from each to the
// next character that can end a use is compared with the plain names; the
// other names are searched for one by one.
void CountLocalUses(FileScan& s, const Str& line) {
  if (s.locals.empty()) return;
  const StrView text = line;
  const UseEnds ends(s.tables());
  // Kept from line to line: this runs for every procedure line.
  thread_local std::vector<LocalEntry*> plain;
  plain.clear();
  std::vector<LocalNameKinds::Kind>& kinds =
      BodyCheckTablesOf(s).local_names.kinds;
  if (kinds.size() > s.locals.size()) kinds.resize(s.locals.size());
  size_t shortest = SIZE_MAX, longest = 0;
  for (size_t k = 0; k < s.locals.size(); ++k) {
    LocalEntry& entry = s.locals[k];
    const Str& name = entry.name;
    if (k == kinds.size()) kinds.push_back({nullptr, 0, false});
    LocalNameKinds::Kind& kind = kinds[k];
    if (kind.name != name.data() || kind.length != name.size()) {
      kind = {name.data(), name.size(), IsPlainLocalName(ends, name)};
    }
    if (kind.plain) {
      plain.push_back(&entry);
      shortest = std::min(shortest, name.size());
      longest = std::max(longest, name.size());
    } else if (!name.empty()) {
      CountUses(s.tables(), text, entry);
    }
  }
  const size_t n = text.size();
  size_t end = 0;  // the first character at or after `at` that ends a use
  for (size_t at = 0; at < n && !plain.empty(); ++at) {
    if (at != 0 && !IsUsePrefix(text[at - 1])) continue;
    if (end < at) end = at;
    while (end < n && !ends.IsEnd(text[end])) ++end;
    const size_t length = end - at;
    if (length < shortest || length > longest) continue;
    const StrView word = text.substr(at, length);
    for (LocalEntry* entry : plain) {
      const Str& name = entry->name;
      if (name.size() == length && name[0] == word[0] && name == word) {
        CountUse(*entry);
      }
    }
  }
  if (plain.capacity() > 4096) std::vector<LocalEntry*>().swap(plain);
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
