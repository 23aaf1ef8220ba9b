#include "analysis/module_variables.h"

#include <emmintrin.h>

#include <utility>

#include "analysis/candidate_index.h"
#include "analysis/text_scan.h"
#include "text/find.h"

namespace zk {
namespace {

constexpr StrView kTypeSuffixes = u"!#$%&@";
// The words looked for in declarations, as constants: a text's length is
// then known when it is compiled, not counted on each call.
constexpr StrView kAs = u" As ";
constexpr StrView kConst = u" Const ";
constexpr StrView kEquals = u" = ";
constexpr StrView kDeclare = u" Declare ";
constexpr StrView kEvent = u" Event ";
constexpr StrView kWithEvents = u" WithEvents ";

// Declarations that hold no variable: constants, external procedures,
// events and object variables with events. The text, masked and with a
// space before it, matches one of the wildcard patterns "* Const * = *",
// "* Declare *", "* Event *" and "* WithEvents *". Their middle parts hold
// no wildcard character, so matching one means holding its parts in order:
// that is how they are tested here.
//
// Each pattern's middle part starts with a space and one of "Co", "De",
// "Ev", "Wi"; masking puts no such three characters in (the placeholder
// starts with "Z"): a text whose spaced form holds none of them matches no
// pattern, which most declarations show without masking (MayBeUntracked).
bool MayBeUntracked(StrView text) {
  auto starts_word = [](char16_t a, char16_t b) {
    return (a == u'C' && b == u'o') || (a == u'D' && b == u'e') ||
           (a == u'E' && b == u'v') || (a == u'W' && b == u'i');
  };
  // The space put before the text.
  if (text.size() >= 2 && starts_word(text[0], text[1])) return true;
  for (size_t i = FindUnit(text, u' '); i != StrView::npos;
       i = FindUnit(text, u' ', i + 1)) {
    if (i + 2 < text.size() && starts_word(text[i + 1], text[i + 2])) {
      return true;
    }
  }
  return false;
}

bool IsUntrackedDeclaration(StrView text) {
  if (!MayBeUntracked(text)) return false;
  Str s = u" " + MaskStringLiterals(text);
  size_t konst = FindText(s, kConst);
  if (konst != Str::npos &&
      FindText(s, kEquals, konst + kConst.size()) != StrView::npos) {
    return true;
  }
  return FindText(s, kDeclare) != StrView::npos ||
         FindText(s, kEvent) != StrView::npos ||
         FindText(s, kWithEvents) != StrView::npos;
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

// ParseModuleVariable with the name as a part of the text: the plain rule.
bool ParseNamePlain(StrView text, StrView* name) {
  if (IsUntrackedDeclaration(text)) return false;
  size_t as = FindText(text, kAs);
  if (as != Str::npos) {
    const StrView h = TrimmedView(text.substr(0, as));
    *name = CutAtParen(h.substr(NameStartBeforeAs(h)));
    return true;
  }
  StrView n = CutAtParen(text);
  if (n.find(u' ') != Str::npos) return false;  // Type Point, Enum Colors
  if (!n.empty() && kTypeSuffixes.find(n.back()) != StrView::npos) {
    n.remove_suffix(1);
  }
  *name = n;
  return true;
}

// What one walk over a declaration tells (DeclarationShape).
struct Shape {
  bool may_be_untracked = false;     // as MayBeUntracked
  size_t as = StrView::npos;         // the first " As "
  size_t last_stop = StrView::npos;  // the last " " or "," before it
  size_t open = StrView::npos;       // the first "(" after last_stop, before as
  bool close_before_as = false;      // a ")" before as
};

// Whether one of the words of MayBeUntracked starts at i (after a space or
// at the start).
inline bool StartsUntrackedWord(StrView text, size_t i) {
  if (i + 1 >= text.size()) return false;
  const char16_t a = text[i], b = text[i + 1];
  return (a == u'C' && b == u'o') || (a == u'D' && b == u'e') ||
         (a == u'E' && b == u'v') || (a == u'W' && b == u'i');
}

// Every " ", ",", "(" and ")" of the text in text order, eight units at a
// time.
Shape DeclarationShape(StrView text) {
  Shape shape;
  const size_t n = text.size();
  shape.may_be_untracked = StartsUntrackedWord(text, 0);
  auto note = [&](size_t p) {
    const char16_t c = text[p];
    if (c == u' ') {
      if (StartsUntrackedWord(text, p + 1)) shape.may_be_untracked = true;
      if (shape.as != StrView::npos) return;
      if (p + 3 < n && text[p + 1] == u'A' && text[p + 2] == u's' &&
          text[p + 3] == u' ') {
        shape.as = p;
      } else {
        shape.last_stop = p;
        shape.open = StrView::npos;
      }
    } else if (shape.as == StrView::npos) {
      if (c == u',') {
        shape.last_stop = p;
        shape.open = StrView::npos;
      } else if (c == u'(') {
        if (shape.open == StrView::npos) shape.open = p;
      } else {
        shape.close_before_as = true;
      }
    }
  };
  const __m128i space = _mm_set1_epi16(u' '), comma = _mm_set1_epi16(u','),
                open = _mm_set1_epi16(u'('), close = _mm_set1_epi16(u')');
  // The marks of the eight units from `at` on, from the unit `from` on.
  auto block = [&](size_t at, size_t from) {
    const __m128i v =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i hits = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi16(v, space), _mm_cmpeq_epi16(v, comma)),
        _mm_or_si128(_mm_cmpeq_epi16(v, open), _mm_cmpeq_epi16(v, close)));
    unsigned marks = static_cast<unsigned>(_mm_movemask_epi8(hits));
    marks &= ~0u << (2 * (from - at));
    while (marks != 0) {
      const unsigned bit = static_cast<unsigned>(__builtin_ctz(marks));
      note(at + bit / 2);
      marks &= ~(3u << bit);  // both bytes of the unit
    }
  };
  size_t pos = 0;
  for (; pos + 8 <= n; pos += 8) block(pos, pos);
  if (pos < n && n >= 8) {
    // The last units: the last eight, those before pos left out.
    block(n - 8, pos);
  } else {
    for (; pos < n; ++pos) {
      const char16_t c = text[pos];
      if (c == u' ' || c == u',' || c == u'(' || c == u')') note(pos);
    }
  }
  return shape;
}

// ParseNamePlain for the usual declaration ("m_count As Long", "a, b As
// Long"), told by one walk (DeclarationShape): no word of the untracked
// forms after a space, a " As ", and no ")" before it, so that the walk back
// from " As " stops at the last space or comma inside the trimmed text
// before it (or reaches its first character), and the name ends at the first
// "(" after that stop. Any other text takes the plain rule.
bool ParseName(StrView text, StrView* name) {
  const Shape shape = DeclarationShape(text);
  if (shape.may_be_untracked || shape.as == StrView::npos ||
      shape.close_before_as) {
    return ParseNamePlain(text, name);
  }
  size_t b = 0, e = shape.as;
  while (b < e && text[b] == u' ') ++b;
  while (e > b && text[e - 1] == u' ') --e;
  size_t start = b;  // no stop inside: the walk reaches the first character
  if (shape.last_stop != StrView::npos && shape.last_stop > b) {
    if (shape.last_stop >= e) return ParseNamePlain(text, name);
    start = shape.last_stop + 1;
  }
  // (Before " As " and after the stop, a "(" is inside the trimmed text.)
  const size_t end = shape.open != StrView::npos ? shape.open : e;
  *name = text.substr(start, end - start);
  return true;
}

}  // namespace

bool ParseModuleVariable(StrView text, Str* name) {
  StrView n;
  if (!ParseName(text, &n)) return false;
  name->assign(n);
  return true;
}

bool ParseModuleVariableByRule(StrView text, Str* name) {
  StrView n;
  if (!ParseNamePlain(text, &n)) return false;
  name->assign(n);
  return true;
}

void TrackModuleVariable(FileScan& s, StrView text, int scope) {
  const CheckSettings& settings = s.settings();
  if (settings.function_list_mode || !settings.module_variable_check ||
      s.line_marked || s.session().second_pass) {
    return;
  }
  StrView name;
  if (!ParseName(text, &name)) return;
  CheckSession& session = s.ctx.state.session;
  CandidateIndex& index = CandidateIndexOf(s);
  // The path is the one the index keeps for the file; the name and the
  // declaration line are kept once for both lists.
  ModuleVarCandidate entry;
  entry.name = index.KeepText(name);
  entry.file = index.FilePath(s.candidate_scan.file_id);
  entry.line = s.ReportedLine(s.line_counter);
  entry.declaration = index.KeepText(s.current_line);
  entry.physical_line = s.PhysicalOf(s.line_counter);
  if (scope != kScopePrivate && !s.class_exposed) {
    index.AppendToBoth(session, std::move(entry));
  } else {
    index.Append(session, CandidateIndex::kModuleList, std::move(entry));
  }
}

}  // namespace zk
