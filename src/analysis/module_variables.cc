#include "analysis/module_variables.h"

#include <array>

#include "analysis/candidate_index.h"
#include "analysis/text_scan.h"
#include "text/like.h"

namespace zk {
namespace {

// Declarations that hold no variable: constants, external procedures,
// events and object variables with events.
constexpr std::array<StrView, 4> kUntrackedPatterns = {
    u"* Const * = *", u"* Declare *", u"* Event *", u"* WithEvents *"};

constexpr StrView kTypeSuffixes = u"!#$%&@";

bool IsUntrackedDeclaration(const Str& text) {
  Str s = u" " + MaskStringLiterals(text);
  for (StrView pattern : kUntrackedPatterns) {
    if (Like(s, pattern)) return true;
  }
  return false;
}

// Where the declared name starts in h, the trimmed text before " As ": the
// walk goes back from the last character and stops at the first character
// or at a space or comma; a ")" sends it back to the nearest "(" before it
// (or to the first character) first.
size_t NameStartBeforeAs(StrView h) {
  if (h.empty()) return 0;
  size_t i = h.size() - 1;
  while (i > 0) {
    char16_t c = h[i];
    if (c == u' ' || c == u',') return i + 1;
    if (c == u')') {
      size_t open = h.rfind(u'(', i);
      if (open == StrView::npos || open == 0) return 0;
      i = open;  // a "(" is no stop: the walk goes on before it
    }
    --i;
  }
  return 0;
}

StrView CutAtParen(StrView name) { return name.substr(0, name.find(u'(')); }

// Characters that can stand on either side of a whole word; the other
// characters make up the words of a line. ASCII only.
constexpr StrView kBoundaryChars = u" (#.-,;)$&@!%";
// Boundary characters that are no word prefix, and the one that is no word
// suffix.
constexpr StrView kNotPrefix = u",;)$&@!%";
constexpr char16_t kNotSuffix = u'-';

struct BoundaryTable {
  std::array<bool, 128> is_boundary{};
  std::array<bool, 128> not_prefix{};
  constexpr BoundaryTable() {
    for (char16_t c : kBoundaryChars) is_boundary[c] = true;
    for (char16_t c : kNotPrefix) not_prefix[c] = true;
  }
};
constexpr BoundaryTable kBoundary;

bool IsBoundary(char16_t c) { return c < 128 && kBoundary.is_boundary[c]; }

// The module-list entries and other-file public-list entries whose name is
// a plain word of `text` (the masked line; both its ends count as spaces)
// standing between a word prefix and a word suffix, and which `line` holds.
// This is the whole-word rule of ContainsWord for names without boundary
// characters: such a name can only occur as a whole run of word characters.
void MarkWordUses(CandidateIndex& index, StrView text, StrView line,
                  uint32_t file) {
  size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    if (IsBoundary(text[i])) {
      ++i;
      continue;
    }
    size_t begin = i;
    while (i < n && !IsBoundary(text[i])) ++i;
    char16_t before = begin == 0 ? u' ' : text[begin - 1];
    char16_t after = i == n ? u' ' : text[i];
    if (kBoundary.not_prefix[before] || after == kNotSuffix) continue;
    size_t length = i - begin;
    if (!index.MayBeWordLength(length)) continue;
    StrView word = text.substr(begin, length);
    int slot = index.FindWord(word, CandidateIndex::HashWord(word));
    // A word of the literal placeholder is no use unless the line holds it.
    if (slot < 0 || line.find(word) == StrView::npos) continue;
    index.MarkUsed(slot, file);
  }
}

// Entries whose name is no plain word: the rule as written.
void MarkOddUses(CandidateIndex& index, StrView text, StrView line,
                 uint32_t file) {
  Str spaced = u" " + Str(text) + u" ";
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

// The session's index. Nobody else touches the candidate lists while a file
// is scanned, so it is checked against them once per file.
CandidateIndex& IndexOf(FileScan& s) {
  CheckSession& session = s.ctx.state.session;
  if (s.candidate_flush.checked) return *session.candidate_index;
  s.candidate_flush.checked = true;
  return CandidateIndex::Of(session);
}

Str CandidateEntry(const FileScan& s, const Str& name) {
  return name + u"@" + s.session().current_source_file + u"<" +
         Decimal(s.ReportedLine(s.line_counter)) + u">" + s.current_line;
}

}  // namespace

CandidateListsFlush::~CandidateListsFlush() { CandidateIndex::Flush(session); }

bool ParseModuleVariable(const Str& text, Str* name) {
  if (IsUntrackedDeclaration(text)) return false;
  size_t as = text.find(u" As ");
  if (as != Str::npos) {
    Str h = Trim(StrView(text).substr(0, as));
    *name = Str(CutAtParen(StrView(h).substr(NameStartBeforeAs(h))));
    return true;
  }
  Str n(CutAtParen(text));
  if (n.find(u' ') != Str::npos) return false;  // Type Point, Enum Colors
  if (!n.empty() && kTypeSuffixes.find(n.back()) != StrView::npos) {
    n.pop_back();
  }
  *name = std::move(n);
  return true;
}

void TrackModuleVariable(FileScan& s, const Str& text, int scope) {
  const CheckSettings& settings = s.settings();
  if (settings.function_list_mode || !settings.module_variable_check ||
      s.line_marked || s.session().second_pass) {
    return;
  }
  Str name;
  if (!ParseModuleVariable(text, &name)) return;
  CheckSession& session = s.ctx.state.session;
  CandidateIndex& index = IndexOf(s);
  Str entry = CandidateEntry(s, name);
  if (scope != kScopePrivate && !s.class_exposed) {
    index.Append(session, CandidateIndex::kPublicList, entry);
  }
  index.Append(session, CandidateIndex::kModuleList, std::move(entry));
}

void MarkModuleVariableUses(FileScan& s, const Str& line) {
  const CheckSettings& settings = s.settings();
  if (!settings.module_variable_check || settings.function_list_mode) return;
  CheckSession& session = s.ctx.state.session;
  if (session.module_var_candidates.empty() &&
      session.public_var_candidates.empty()) {
    return;
  }
  CandidateIndex& index = IndexOf(s);
  if (index.live() == 0) return;
  uint32_t file = index.FileId(session.current_source_file);
  Str masked;
  StrView text = line;
  if (line.find(u'"') != Str::npos) {
    masked = MaskStringLiterals(line);
    text = masked;
  }
  MarkWordUses(index, text, line, file);
  if (!index.odd_entries().empty()) MarkOddUses(index, text, line, file);
}

}  // namespace zk
