#include "analysis/procedure_head.h"

#include <emmintrin.h>

#include <algorithm>
#include <memory>

#include "analysis/analysis_error.h"
#include "analysis/body_check_tables.h"
#include "analysis/report.h"
#include "analysis/text_scan.h"
#include "model/finding.h"
#include "text/compare.h"
#include "text/find.h"

namespace zk {
namespace {

constexpr StrView kAs = u" As ";
constexpr StrView kOptional = u"Optional ";
constexpr StrView kParamArray = u"ParamArray ";
constexpr StrView kByVal = u"ByVal ";
constexpr StrView kByRef = u"ByRef ";
// The Word of kind 12's event form (run/finding.cc gives it the event label
// and detail texts of the run's language).
constexpr StrView kEventWord = u"ｲﾍﾞﾝﾄ";

// Index of c in TypeSuffixChars ("$", "%", "&", "#", "!", "@"), or -1.
int SuffixIndex(const AnalysisTables& tables, char16_t c) {
  const std::vector<Str>& chars = tables.type_suffix_chars;
  for (size_t k = 0; k < chars.size(); ++k) {
    if (chars[k].size() == 1 && chars[k][0] == c) return static_cast<int>(k);
  }
  return -1;
}

// Whether the part of the name before one of its "_" equals one of the
// module's objects, in the user's CompareMode. A Designer file knows no
// objects: every candidate counts as an event procedure.
bool NamesModuleObject(FileScan& s, StrView name) {
  if (s.object_names.empty()) return true;
  if (!s.object_name_index) {
    s.object_name_index = std::make_shared<ObjectNameIndex>();
  }
  return s.object_name_index->NamesObject(s.object_names,
                                          s.settings().compare_mode, name);
}

// The event test of a designer or Designer module's procedure whose name
// holds "_": the event form of kind 12 when no object matches, and whether
// an error handler is required. Returns whether it is an event procedure.
bool TestEventProcedure(FileScan& s) {
  const bool candidate =
      s.module_kind >= kForm && FindUnit(s.proc_name, u'_') != StrView::npos;
  const bool is_event = candidate && NamesModuleObject(s, s.proc_name);
  if (candidate && !is_event && s.check(kUnusedProcedure)) {
    Report(s, kUnusedProcedure, s.ReportedLine(s.head_line), s.proc_name,
           StrView(), kEventWord);
  }
  s.error_handler_seen = !s.check(kMissingOnError) || !is_event;
  return is_event;
}

// TrimmedView, inline: the names and types of a head's arguments are
// short.
inline StrView Trimmed(StrView text) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == u' ') ++b;
  while (e > b && text[e - 1] == u' ') --e;
  return text.substr(b, e - b);
}

// Removes "Optional " or, failing that, "ParamArray ". Returns false when
// "ParamArray " was removed (such an argument is never tested for ByRef).
// The first character sorts most names out.
inline bool StripOptionalOrParamArray(StrView& name) {
  if (name.empty() || (name[0] != u'O' && name[0] != u'P')) return true;
  if (StartsWith(name, kOptional)) {
    name.remove_prefix(kOptional.size());
  } else if (StartsWith(name, kParamArray)) {
    name.remove_prefix(kParamArray.size());
    return false;
  }
  return true;
}

// Removes a leading "ByVal " or "ByRef ". Returns whether one was there.
inline bool StripPassingWord(StrView& name) {
  if (name.empty() || name[0] != u'B') return false;
  if (StartsWith(name, kByVal) || StartsWith(name, kByRef)) {
    name.remove_prefix(kByVal.size());
    return true;
  }
  return false;
}

// IsByValCandidate of an element whose first " As " is at `as` (npos: none).
bool IsByValCandidateAt(const AnalysisTables& tables, StrView e, size_t as,
                        int suffix_index) {
  if (tables.byval_candidates.empty()) return false;
  StrView type;
  bool by_name = as != StrView::npos;
  if (by_name) {
    type = Trimmed(e.substr(as + kAs.size()));
  } else if (suffix_index >= 0 && static_cast<size_t>(suffix_index) <
                                      tables.type_suffix_chars.size()) {
    type = tables.type_suffix_chars[suffix_index];
  }
  if (type.empty()) return false;
  for (const ByValCandidate& candidate : tables.byval_candidates) {
    if ((by_name ? candidate.type_name : candidate.suffix) == type) return true;
  }
  return false;
}

// Kind 4, at most once per head: an argument passed by reference only
// because nothing else was written, whose type is listed as better passed
// by value. `as`: the position of the element's first " As " (npos: none).
void TestImplicitByRef(FileScan& s, const Str& line, StrView element, size_t as,
                       int suffix_index, bool is_array) {
  if (!s.check(kImplicitByRef) || is_array || !s.byref_reportable) return;
  if (!IsByValCandidateAt(s.tables(), element, as, suffix_index)) return;
  Report(s, kImplicitByRef, s.ReportedLine(s.head_line), StrView(), line,
         StrView());
  s.byref_reportable = false;
}

void AddLocal(FileScan& s, StrView name) { s.AddLocal(name, s.head_line); }

// An argument written with " As " (the first at `as`): entered under its
// bare name; an event procedure's typed arguments are neither entered nor
// tested.
void AnalyzeTypedArgument(FileScan& s, const Str& line, StrView e, size_t as,
                          bool is_event, bool is_array) {
  if (is_event) return;
  StrView name = Trimmed(e.substr(0, as));
  if (StripOptionalOrParamArray(name) && !StripPassingWord(name)) {
    TestImplicitByRef(s, line, e, as, -1, is_array);
  }
  AddLocal(s, name);
}

// An argument without " As ": a type-suffix character gives its type,
// otherwise it is a Variant (kind 2, once per head).
void AnalyzeUntypedArgument(FileScan& s, const Str& line, StrView e,
                            bool is_array) {
  StrView name = Trimmed(e);
  int suffix = name.empty() ? -1 : SuffixIndex(s.tables(), name.back());
  if (suffix >= 0) {
    name.remove_suffix(1);
  } else if (s.check(kImplicitVariant) && !s.variant_arg_reported) {
    Report(s, kImplicitVariant, s.ReportedLine(s.head_line), StrView(), line,
           StrView());
    s.variant_arg_reported = true;
  }
  if (StripOptionalOrParamArray(name) && !StripPassingWord(name)) {
    // A part of an element without " As " has none either.
    TestImplicitByRef(s, line, name, StrView::npos, suffix, is_array);
  }
  AddLocal(s, name);
}

// An element without its default value, whose first " As " is at `as`
// (npos: none).
void AnalyzeArgument(FileScan& s, const Str& line, StrView e, size_t as,
                     bool is_event, bool is_array) {
  if (as != StrView::npos) {
    AnalyzeTypedArgument(s, line, e, as, is_event, is_array);
  } else {
    AnalyzeUntypedArgument(s, line, e, is_array);
  }
}

// The argument list between the name's "(" (at paren) and its match.
void AnalyzeArguments(FileScan& s, const Str& line, size_t paren,
                      bool is_event) {
  if (paren + 1 < line.size() && line[paren + 1] == u')') return;
  s.byref_reportable = true;
  s.variant_arg_reported = false;
  size_t close = 0;
  // The usual list (no literal, no parenthesised group) in one walk; any
  // other through the general split.
  PlainArgument plain[kMostPlainArguments];
  const size_t plain_count =
      SplitPlainArguments(line, paren + 1, &close, plain);
  if (plain_count != StrView::npos) {
    for (size_t k = 0; k < plain_count; ++k) {
      const StrView e = StrView(line).substr(plain[k].start, plain[k].size);
      AnalyzeArgument(s, line, e, plain[k].as, is_event, false);
    }
    return;
  }
  std::vector<ArgView>& elements = s.head_arguments;
  const size_t count = SplitArgumentViewsToClose(
      line, paren + 1, &close, &elements, &s.head_joined_arguments);
  for (size_t k = 0; k < count; ++k) {
    const ArgView& element = elements[k];
    StrView e = element.text;
    e = e.substr(0, FindUnit(e, u'='));  // the default value is dropped
    AnalyzeArgument(s, line, e, FindSpacedAs(e), is_event, element.is_array);
  }
  // An unusual list gives its storage back, so that what is kept from
  // head to head stays small.
  if (close - (paren + 1) > 4096 || elements.size() > 64) {
    std::vector<ArgView>().swap(elements);
    std::vector<Str>().swap(s.head_joined_arguments);
  }
}

// The return value of a Function or Property Get, entered under the name
// without its type-suffix character; no type at all is kind 2.
void AnalyzeReturnValue(FileScan& s, const Str& line) {
  if (s.proc_kind != kProcFunction && s.proc_kind != kProcPropertyGet) return;
  AddLocal(s, s.proc_name);
  if (line.empty() || line.back() != u')') return;
  Str& entry = s.locals.back().name;
  if (!entry.empty() && SuffixIndex(s.tables(), entry.back()) >= 0) {
    entry.pop_back();
  } else if (s.check(kImplicitVariant)) {
    Report(s, kImplicitVariant, s.ReportedLine(s.head_line), StrView(), line,
           StrView());
  }
}

}  // namespace

void ObjectNameIndex::Update(const std::vector<Str>& objects,
                             int compare_mode) {
  if (compare_mode != mode_ || objects.size() < count_) {
    names_.clear();
    set_.clear();
    count_ = 0;
    mode_ = compare_mode;
    // The names as the mode compares them: folded when it ignores case.
    fold_ = EqualInMode(u"A", u"a", compare_mode);
  }
  for (; count_ < objects.size(); ++count_) {
    names_.push_back(objects[count_]);
    for (char16_t& c : names_.back()) c = Folded(c, fold_);
    set_.insert(names_.back());
  }
}

bool ObjectNameIndex::NamesObject(const std::vector<Str>& objects,
                                  int compare_mode, StrView name) {
  // A few objects (a class or module, a form with few controls) are
  // compared one by one: the set would cost more than it saves.
  if (objects.size() <= kFewObjects) {
    for (size_t us = FindUnit(name, u'_'); us != StrView::npos;
         us = FindUnit(name, u'_', us + 1)) {
      for (const Str& object : objects) {
        if (EqualInMode(name.substr(0, us), object, compare_mode)) return true;
      }
    }
    return false;
  }
  Update(objects, compare_mode);
  // Folding keeps the length: a prefix of the folded name is the folded
  // prefix.
  FileScan::SetText(folded_, name);
  for (char16_t& c : folded_) c = Folded(c, fold_);
  const StrView text = folded_;
  for (size_t us = FindUnit(text, u'_'); us != StrView::npos;
       us = FindUnit(text, u'_', us + 1)) {
    if (set_.count(text.substr(0, us)) != 0) return true;
  }
  return false;
}

size_t SplitPlainArguments(StrView text, size_t from, size_t* close,
                           PlainArgument (&out)[kMostPlainArguments]) {
  const size_t n = text.size();
  size_t count = 0, start = from;
  size_t cut = StrView::npos;  // the element's first "="
  size_t as = StrView::npos;   // the element's first " As " before it
  bool overflow = false;
  // The element from start up to end (a separator or the ")").
  auto add = [&](size_t end) {
    if (count == kMostPlainArguments) {
      overflow = true;
      return;
    }
    const size_t stop = std::min(cut, end);
    const bool typed = as != StrView::npos && as + 3 < stop;
    out[count++] =
        PlainArgument{start, stop - start, typed ? as - start : StrView::npos};
    start = end + 2;
    cut = as = StrView::npos;
  };
  // A ",", "=" or "A" at p, in text order.
  auto note = [&](size_t p) {
    const char16_t c = text[p];
    if (c == u',') {
      if (p + 1 < n && text[p + 1] == u' ') add(p);
    } else if (c == u'=') {
      if (cut == StrView::npos) cut = p;
    } else if (cut == StrView::npos && as == StrView::npos && p > start &&
               text[p - 1] == u' ' && p + 2 < n && text[p + 1] == u's' &&
               text[p + 2] == u' ') {
      as = p - 1;
    }
  };
  // Eight units at a time: every ")", "(", quote, ",", "=" and "A" is
  // looked at in text order; the first of the first three ends the walk.
  size_t pos = from;
  bool ended = false;
  const __m128i units[] = {_mm_set1_epi16(u')'), _mm_set1_epi16(u'('),
                           _mm_set1_epi16(u'"'), _mm_set1_epi16(u','),
                           _mm_set1_epi16(u'='), _mm_set1_epi16(u'A')};
  for (; pos + 8 <= n; pos += 8) {
    const __m128i v =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + pos));
    const __m128i ends =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, units[0]),
                                  _mm_cmpeq_epi16(v, units[1])),
                     _mm_cmpeq_epi16(v, units[2]));
    const __m128i notes =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, units[3]),
                                  _mm_cmpeq_epi16(v, units[4])),
                     _mm_cmpeq_epi16(v, units[5]));
    unsigned marks =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(ends, notes)));
    while (marks != 0) {
      const unsigned bit = static_cast<unsigned>(__builtin_ctz(marks));
      const size_t p = pos + bit / 2;
      const char16_t c = text[p];
      if (c == u')' || c == u'(' || c == u'"') {
        pos = p;
        ended = true;
        break;
      }
      note(p);
      marks &= ~(3u << bit);  // both bytes of the unit
    }
    if (ended) break;
  }
  for (; !ended && pos < n; ++pos) {
    const char16_t c = text[pos];
    if (c == u')' || c == u'(' || c == u'"') {
      ended = true;
      break;
    }
    if (c == u',' || c == u'=' || c == u'A') note(pos);
  }
  if (!ended || text[pos] != u')') return StrView::npos;
  if (pos > start) add(pos);
  if (overflow) return StrView::npos;
  *close = pos;
  return count;
}

bool IsByValCandidate(const AnalysisTables& tables, StrView e,
                      int suffix_index) {
  if (tables.byval_candidates.empty()) return false;
  return IsByValCandidateAt(tables, e, FindText(e, kAs), suffix_index);
}

void CheckPublicInForm(FileScan& s, const Str& line) {
  if (s.module_kind != kForm || !s.check(kPublicInForm) || s.line_marked)
    return;
  Report(s, kPublicInForm, s.ReportedLine(s.line_counter), StrView(), line,
         StrView());
}

void CheckImplicitPublic(FileScan& s, const Str& line) {
  if (!s.check(kImplicitPublic) || s.line_marked) return;
  Report(s, kImplicitPublic, s.ReportedLine(s.line_counter), StrView(), line,
         StrView());
}

void HandleProcedureHead(FileScan& s, const Str& line, size_t name_start) {
  if (s.session().second_pass) return;  // the procedure is only entered
  size_t paren = FindUnit(line, u'(', name_start);
  if (paren == StrView::npos) throw InvalidCallError();
  FileScan::SetText(s.proc_name, Trimmed(StrView(line).substr(
                                     name_start, paren - name_start)));
  if (s.scope == kScopePrivate &&
      FindUnit(s.proc_name, u'_') == StrView::npos) {
    s.private_procs.push_back(PrivateProcedure{
        s.proc_name, s.line_marked ? -1 : s.ReportedLine(s.line_counter), 0});
  }
  s.head_line = s.line_counter;
  s.description.clear();
  s.ClearLocals();
  // The classification of the names in the list starts afresh with it.
  if (s.body_check_tables) s.body_check_tables->local_names.Reset();
  s.proc_empty = true;
  s.error_handler_seen = true;
  if (s.settings().function_list_mode || s.line_marked) return;
  bool is_event = TestEventProcedure(s);
  AnalyzeArguments(s, line, paren, is_event);
  AnalyzeReturnValue(s, line);
}

}  // namespace zk
