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

// How the characters of a line take part in words (ASCII; every other
// character is a word character). The boundary characters are those that
// can stand on either side of a whole word: the prefix set " (#.-" and the
// suffix set " ,;().$&#@!%".
enum CharClass : uint8_t { kWordChar, kBoundaryChar, kQuoteChar };
constexpr StrView kBoundaryChars = u" (#.-,;)$&@!%";
// Boundary characters that are no word prefix, and the one that is no word
// suffix.
constexpr StrView kNotPrefix = u",;)$&@!%";
constexpr char16_t kNotSuffix = u'-';
constexpr StrView kPlaceholderWord = u"ZENKARO_DUMMY";

struct CharTable {
  std::array<uint8_t, 128> cls{};
  std::array<bool, 128> not_prefix{};
  constexpr CharTable() {
    for (char16_t c : kBoundaryChars) cls[c] = kBoundaryChar;
    cls[u'"'] = kQuoteChar;
    for (char16_t c : kNotPrefix) not_prefix[c] = true;
  }
};
constexpr CharTable kChars;

bool IsBoundary(char16_t c) {
  return c < 128 && kChars.cls[c] == kBoundaryChar;
}

// Marks the uses in `text`: the words of a line standing between a word
// prefix and a word suffix (both ends of the text count as spaces) that
// name live entries. This is the whole-word rule of ContainsWord for names
// without boundary characters, since such a name can only occur as a whole
// run of word characters. `line` is the line as read; `text` is the line
// itself or, when `masked`, the line with its literals masked. Returns false
// when an unmasked text holds a quote: the caller then masks the literals and
// calls again (what was marked up to the quote stands before the first
// literal, the same in both texts).
bool MarkWordUses(CandidateIndex& index, StrView text, StrView line,
                  bool masked, uint32_t file) {
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    if (IsBoundary(text[i])) {
      ++i;
      continue;
    }
    const size_t begin = i;
    uint64_t hash = CandidateIndex::kHashBasis;
    for (; i < n; ++i) {
      char16_t c = text[i];
      if (c < 128 && kChars.cls[c] != kWordChar) {
        if (kChars.cls[c] == kBoundaryChar) break;
        if (!masked) return false;  // an unclosed literal stays as it is
      }
      hash = CandidateIndex::HashStep(hash, c);
    }
    char16_t before = begin == 0 ? u' ' : text[begin - 1];
    char16_t after = i == n ? u' ' : text[i];
    if (kChars.not_prefix[before] || after == kNotSuffix) continue;
    size_t length = i - begin;
    if (!index.MayBeWordLength(length)) continue;
    StrView word = text.substr(begin, length);
    int slot = index.FindWord(word, hash);
    if (slot < 0 || !index.HasRemovable(slot, file)) continue;
    // A word that runs into a literal's placeholder is no use unless the line
    // as read holds it.
    if (masked && EndsWith(word, kPlaceholderWord) &&
        line.find(word) == StrView::npos) {
      continue;
    }
    index.MarkUsed(slot, file);
  }
  return true;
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
  CandidateScan& scan = s.candidate_scan;
  if (scan.checked) return *session.candidate_index;
  CandidateIndex& index = CandidateIndex::Of(session);
  scan.file_id = index.FileId(session.current_source_file);
  scan.checked = true;
  return index;
}

Str CandidateEntry(const FileScan& s, const Str& name) {
  return name + u"@" + s.session().current_source_file + u"<" +
         Decimal(s.ReportedLine(s.line_counter)) + u">" + s.current_line;
}

}  // namespace

CandidateScan::~CandidateScan() { CandidateIndex::Flush(session); }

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
  uint32_t file = s.candidate_scan.file_id;
  Str masked;
  StrView text = line;
  if (!MarkWordUses(index, line, line, false, file)) {
    masked = MaskStringLiterals(line);
    text = masked;
    MarkWordUses(index, text, line, true, file);
  }
  if (!index.odd_entries().empty()) MarkOddUses(index, text, line, file);
}

}  // namespace zk
