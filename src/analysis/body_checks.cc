#include "analysis/body_checks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/report.h"
#include "analysis/text_scan.h"
#include "run/finding.h"
#include "text/compare.h"
#include "text/like.h"

namespace zk {
namespace {

// --- string functions ------------------------------------------------------

// Indices of StringFunctionNames: 0..20 are called only with "(", 21..25 may
// stand without parentheses, and 25 is "Error" ("On Error" is no call).
constexpr int kLastWithParen = 20;
constexpr int kErrorIndex = 25;
constexpr StrView kBareCallSuffixes = u" ().,";

bool IsCallStart(StrView m, size_t f) {
  if (f == 0) return true;
  switch (m[f - 1]) {
    case u' ':
    case u'(':
    case u'.':
    case u',':
      return true;
    default:
      return false;
  }
}

// The character as the comparison mode sees it (ASCII folded inline: this
// runs for every character that can start a call).
char16_t Folded(char16_t c, bool fold) {
  if (!fold) return c;
  if (c < 0x80) return (c >= u'A' && c <= u'Z') ? c + (u'a' - u'A') : c;
  return FoldCase(c);
}

// Whether name stands at f; its first character is already known to match.
bool RestAt(StrView m, size_t f, StrView name, bool fold) {
  if (name.size() > m.size() - f) return false;
  for (size_t j = 1; j < name.size(); ++j) {
    if (Folded(m[f + j], fold) != Folded(name[j], fold)) return false;
  }
  return true;
}

// Whether what follows a call-start occurrence of name index k ending at a
// makes it a call of the plain form.
bool IsPlainCall(StrView m, size_t a, int k) {
  if (k <= kLastWithParen) return a < m.size() && m[a] == u'(';
  return a >= m.size() || kBareCallSuffixes.find(m[a]) != StrView::npos;
}

struct StringFunctionHit {
  int index;
  size_t at;
};

// The names' first characters as the comparison mode sees them, so that a
// position is compared with a name only when its first character fits.
class FirstCharacters {
 public:
  FirstCharacters(const std::vector<Str>& names, bool fold) {
    count_ = std::min(names.size(), firsts_.size());
    for (size_t k = 0; k < names.size(); ++k) {
      char16_t c = names[k].empty() ? 0 : Folded(names[k][0], fold);
      if (k < count_) firsts_[k] = c;
      if (k >= count_ || c >= 0x80) {
        other_ = true;
      } else {
        ascii_[c / 64] |= uint64_t{1} << (c % 64);
      }
    }
  }
  // Whether some name may start with the (folded) character c.
  bool AnyStarts(char16_t c) const {
    return c < 0x80 ? (ascii_[c / 64] >> (c % 64)) & 1 : other_;
  }
  // Whether name k may start with c. Names beyond the prepared ones, if a
  // table ever holds that many, are always compared.
  bool MayStart(size_t k, char16_t c) const {
    return k >= count_ || firsts_[k] == c;
  }

 private:
  std::array<char16_t, 64> firsts_{};
  size_t count_ = 0;
  std::array<uint64_t, 2> ascii_{};  // ASCII first characters
  bool other_ = false;  // some name starts with a non-ASCII character
};

// All calls of plain-form string functions in the masked line m, ordered by
// name index, then by position.
//
// Occurrences are only looked for where a call can start (the start of the
// line or after " (.,"): an occurrence elsewhere is never reported. This
// equals a left-to-right search of each name that resumes after every
// occurrence, because no built-in name can overlap an occurrence of itself
// (none has a proper prefix that is also its suffix).
std::vector<StringFunctionHit> FindStringFunctionCalls(
    StrView m, const std::vector<Str>& names, bool fold) {
  std::vector<StringFunctionHit> hits;
  const FirstCharacters firsts(names, fold);
  bool error_examined = true;  // until "On Error" stops "Error" on this line
  for (size_t f = 0; f < m.size(); ++f) {
    if (!IsCallStart(m, f)) continue;
    const char16_t c = Folded(m[f], fold);
    if (!firsts.AnyStarts(c)) continue;
    for (size_t k = 0; k < names.size(); ++k) {
      const int index = static_cast<int>(k);
      if (!firsts.MayStart(k, c) || names[k].empty()) continue;
      if (index == kErrorIndex && !error_examined) continue;
      if (!RestAt(m, f, names[k], fold)) continue;
      const size_t a = f + names[k].size();
      if (a < m.size() && m[a] == u'$') continue;  // the "$" form is used
      if (index == kErrorIndex && f >= 3 && m.substr(f - 3, 2) == u"On") {
        error_examined = false;
        continue;
      }
      if (IsPlainCall(m, a, index)) hits.push_back({index, f});
    }
  }
  std::stable_sort(hits.begin(), hits.end(),
                   [](const StringFunctionHit& x, const StringFunctionHit& y) {
                     return x.index < y.index;
                   });
  return hits;
}

// --- default properties ----------------------------------------------------

// For every "(" of a line, the position FindCloseParen gives for the text
// after it, computed for the whole line in one pass, so that a line full of
// control-array references costs its length, not its length squared.
//
// A scan that starts just after a "(" agrees, quote for quote, either with
// the scan of the line from its start or with the scan that starts inside a
// literal (a run of quotes switches both in the same way), so two passes,
// one per starting state, give the answer for every "(".
class CloseParenTable {
 public:
  explicit CloseParenTable(StrView line) : line_(line) {}

  // The ")" closing the "(" at open, or the line's length when none does.
  size_t CloseOf(size_t open) {
    if (close_.empty()) Build();
    return close_[open];
  }

 private:
  void Build() {
    close_.assign(line_.size(), static_cast<uint32_t>(line_.size()));
    Pass(false);
    Pass(true);
  }

  // One walk over the line, starting inside a literal or not; parentheses
  // outside literals are matched with a stack.
  void Pass(bool in_literal) {
    std::vector<uint32_t> open;
    const size_t n = line_.size();
    for (size_t i = 0; i < n; ++i) {
      char16_t c = line_[i];
      if (in_literal) {
        if (c != u'"') continue;
        if (i + 1 < n && line_[i + 1] == u'"') {
          ++i;  // an escaped quote
        } else {
          in_literal = false;
        }
      } else if (c == u'"') {
        in_literal = true;
      } else if (c == u'(') {
        open.push_back(static_cast<uint32_t>(i));
      } else if (c == u')' && !open.empty()) {
        close_[open.back()] = static_cast<uint32_t>(i);
        open.pop_back();
      }
    }
  }

  StrView line_;
  std::vector<uint32_t> close_;
};

// Whether the default property v is written right after the period at dot
// and is not itself followed by a period.
bool DefaultPropertyAt(StrView line, size_t dot, StrView v) {
  size_t begin = dot + 1;
  if (line.substr(begin, v.size()) != v) return false;
  size_t after = begin + v.size();
  return after >= line.size() || line[after] != u'.';
}

void CheckControlReferences(FileScan& s, const Str& line,
                            const ControlRecord& control,
                            CloseParenTable& parens) {
  const std::vector<ControlDefault>& defaults = s.tables().control_defaults;
  if (control.name.empty() || control.default_index < 0 ||
      static_cast<size_t>(control.default_index) >= defaults.size()) {
    return;
  }
  const StrView v = defaults[control.default_index].default_property;
  const int mode = s.settings().compare_mode;
  size_t p = 0;
  while (p < line.size()) {
    size_t f = FindInMode(line, control.name, p, mode);
    if (f == StrView::npos) break;
    size_t a = f + control.name.size();
    size_t c = a;
    if (a < line.size() && line[a] == u'(') c = parens.CloseOf(a) + 1;
    if (c < line.size() && line[c] == u'.' && DefaultPropertyAt(line, c, v)) {
      Report(s, kImplicitDefaultProperty, s.ReportedLine(s.line_counter),
             s.proc_name, line, v);
    }
    p = a;
  }
}

}  // namespace

void CheckUserWords(FileScan& s, const Str& line) {
  if (!s.check(kUserWordMatch)) return;
  for (const UserWord& word : s.tables().user_words) {
    // A malformed wildcard pattern (a "[" without "]") matches no line.
    bool hit = word.match_kind == 0
                   ? StrView(line).find(word.pattern) != StrView::npos
                   : MatchLike(line, word.pattern) == LikeResult::kMatch;
    if (hit) {
      Report(s, kUserWordMatch, s.ReportedLine(s.line_counter), s.proc_name,
             line, word.message);
    }
  }
}

void CheckStringFunctions(FileScan& s, const Str& line) {
  if (!s.check(kStringFunction)) return;
  const std::vector<Str>& names = s.tables().string_function_names;
  const Str masked = MaskStringLiterals(line);
  const bool fold = s.settings().compare_mode == 1;
  for (const StringFunctionHit& hit :
       FindStringFunctionCalls(masked, names, fold)) {
    Report(s, kStringFunction, s.ReportedLine(s.line_counter), s.proc_name,
           line, names[hit.index]);
  }
}

void CheckDefaultProperties(FileScan& s, const Str& line) {
  if (s.controls.empty()) return;
  // A line that writes properties (a user control's WriteProperties) names
  // them on purpose.
  if (StrView(line).find(u".WriteProperty(") != StrView::npos) return;
  CloseParenTable parens(line);
  for (const ControlRecord& control : s.controls) {
    CheckControlReferences(s, line, control, parens);
  }
}

void DetectErrorHandler(FileScan& s, const Str& line) {
  if (s.error_handler_seen) return;
  if (StartsWith(line, u"On Error ") || line == u"Try") {
    s.error_handler_seen = true;
  }
}

void CheckEmptyProcedure(FileScan& s) {
  if (!s.check(kEmptyProcedure) || !s.proc_empty) return;
  Report(s, kEmptyProcedure, s.ReportedLine(s.head_line), s.proc_name,
         StrView(), StrView());
}

void CheckMissingOnError(FileScan& s) {
  if (!s.check(kMissingOnError) || s.error_handler_seen) return;
  Report(s, kMissingOnError, s.ReportedLine(s.head_line), s.proc_name,
         StrView(), StrView());
}

}  // namespace zk
