#include "analysis/locals.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "analysis/report.h"
#include "analysis/start_filter.h"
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

// The starts of the positions where a use can stand: the line's start and
// every position after a use prefix character.
StartFilter UseStarts(StrView text) {
  StartFilter starts;
  const size_t n = text.size();
  for (size_t at = 0; at < n; ++at) {
    if (at != 0 && !IsUsePrefix(text[at - 1])) continue;
    if (at + 1 < n) {
      starts.Add(text[at], text[at + 1]);
    } else {
      starts.AddLast(text[at]);
    }
  }
  return starts;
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

}  // namespace

void HandleLocalDeclaration(FileScan& s, const Str& line) {
  size_t list_start = StartsWith(line, u"Dim ") ? 4 : 7;  // else "Static "
  StrView list = StrView(line).substr(std::min(list_start, line.size()));
  for (const ArgElement& element : SplitArguments(list)) {
    Str name = DeclaredName(s, line, element.text);
    s.locals.push_back(LocalEntry{std::move(name), 0, s.line_counter});
  }
}

// A use stands at the line's start or after a use prefix character: a name
// whose start stands at no such position has no use in the line, and the
// line is searched only for the other names.
void CountLocalUses(FileScan& s, const Str& line) {
  const StrView text = line;
  const StartFilter starts = UseStarts(text);
  for (LocalEntry& entry : s.locals) {
    if (entry.name.empty() || !starts.MayStart(entry.name)) continue;
    CountUses(s.tables(), text, entry);
  }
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
