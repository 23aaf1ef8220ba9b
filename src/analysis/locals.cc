#include "analysis/locals.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

#include "analysis/report.h"
#include "analysis/text_scan.h"
#include "run/finding.h"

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

// Whether the occurrence of a name of length `length` at `at` is a use: it
// follows the start of the line or one of " (,#=-", and the end of the line
// or one of " ().,;:" or a type-suffix character follows it.
bool IsUseAt(const AnalysisTables& tables, StrView line, size_t at,
             size_t length) {
  if (at != 0 && kUsePrefixes.find(line[at - 1]) == StrView::npos) return false;
  size_t after = at + length;
  if (after == line.size()) return true;
  char16_t next = line[after];
  return kUseSuffixes.find(next) != StrView::npos || IsTypeSuffix(tables, next);
}

void CountUse(LocalEntry& entry) {
  if (entry.use_count < INT_MAX) ++entry.use_count;
}

bool IsUsePrefix(char16_t c) { return kUsePrefixes.find(c) != StrView::npos; }

bool HasUsePrefix(StrView name) {
  return name.find_first_of(kUsePrefixes) != StrView::npos;
}

// The occurrences of the entry's name, each searched from the end of the
// previous one, counted or not, so the walk over the line is linear.
void CountUsesByWalk(const AnalysisTables& tables, StrView text,
                     LocalEntry& entry) {
  const StrView name = entry.name;
  for (size_t at = text.find(name); at != StrView::npos;
       at = text.find(name, at + name.size())) {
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

void CountLocalUses(FileScan& s, const Str& line) {
  const StrView text = line;
  // Names without a use prefix character, by their first character.
  std::array<uint64_t, 2> ascii_firsts{};
  bool other_firsts = false;
  for (LocalEntry& entry : s.locals) {
    const StrView name = entry.name;
    if (name.empty()) continue;
    if (HasUsePrefix(name)) {
      CountUsesByWalk(s.tables(), text, entry);
    } else if (name[0] < 0x80) {
      ascii_firsts[name[0] / 64] |= uint64_t{1} << (name[0] % 64);
    } else {
      other_firsts = true;
    }
  }
  for (size_t at = 0; at < text.size(); ++at) {
    if (at != 0 && !IsUsePrefix(text[at - 1])) continue;
    const char16_t c = text[at];
    if (c < 0x80 ? !((ascii_firsts[c / 64] >> (c % 64)) & 1) : !other_firsts) {
      continue;
    }
    for (LocalEntry& entry : s.locals) {
      const StrView name = entry.name;
      if (name.empty() || name[0] != c || HasUsePrefix(name) ||
          text.compare(at, name.size(), name) != 0) {
        continue;
      }
      if (IsUseAt(s.tables(), text, at, name.size())) CountUse(entry);
    }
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
