#include "analysis/body_checks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analysis/body_check_tables.h"
#include "analysis/report.h"
#include "analysis/text_scan.h"
#include "model/finding.h"
#include "text/compare.h"
#include "text/find.h"
#include "text/like.h"

namespace zk {
using namespace std::string_view_literals;

namespace {

// --- string functions ------------------------------------------------------

constexpr StrView kBareCallSuffixes = u" ().,";
// A buffer kept from line to line gives its storage back once an unusual
// line has grown it beyond this many elements.
constexpr size_t kKeptBufferSize = 4096;

// Whether name stands at f; its first character is already known to match.
// Most positions differ at the second character, which is compared first,
// inline.
inline bool RestAt(StrView m, size_t f, StrView name, bool fold) {
  if (name.size() > m.size() - f) return false;
  if (name.size() < 2) return true;
  if (Folded(m[f + 1], fold) != Folded(name[1], fold)) return false;
  for (size_t j = 2; j < name.size(); ++j) {
    if (Folded(m[f + j], fold) != Folded(name[j], fold)) return false;
  }
  return true;
}

// RestAt for a prepared name (NameChains::PreparedName) that is `fast`:
// each unit of the line is compared with the name's unit in both the ways
// it can be written, and folded only when it lies past U+007F. When eight
// units of the line are there, they are compared with the name in one
// step, and only a unit past U+007F that differs is looked at by itself.
inline bool PreparedAt(StrView m, size_t f,
                       const NameChains::PreparedName& name, bool fold) {
  const size_t size = name.size;
  if (size > m.size() - f) return false;
#if defined(__SSE2__)
  static_assert(NameChains::kPrepared == 8, "eight units in one register");
  if (m.size() - f >= NameChains::kPrepared) {
    const __m128i x =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(m.data() + f));
    const __m128i same = _mm_or_si128(
        _mm_cmpeq_epi16(x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                               name.folded.data()))),
        _mm_cmpeq_epi16(x, _mm_loadu_si128(reinterpret_cast<const __m128i*>(
                               name.written.data()))));
    const __m128i zero = _mm_setzero_si128();
    // Bit j: unit j (from the second on, within the name) is neither.
    const uint32_t differ =
        ~static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(same, zero))) &
        ((uint32_t{1} << size) - 2);
    if (differ == 0) return true;
    if (!fold) return false;
    // Bit j: unit j is below U+0080, and so folds only within ASCII.
    const __m128i narrow =
        _mm_cmpeq_epi16(_mm_and_si128(x, _mm_set1_epi16(-0x80)), zero);
    if ((differ & static_cast<uint32_t>(
                      _mm_movemask_epi8(_mm_packs_epi16(narrow, zero)))) != 0) {
      return false;
    }
  }
#endif
  for (size_t j = 1; j < size; ++j) {
    const char16_t x = m[f + j], t = name.folded[j];
    if (x == t || x == name.written[j]) continue;
    if (!fold || x < 0x80 || FoldCase(x) != t) return false;
  }
  return true;
}

// Whether what follows a call-start occurrence of function fn ending at a
// makes it a call of the plain form.
bool IsPlainCall(StrView m, size_t a, const StringFunction& fn) {
  if (fn.needs_paren) return a < m.size() && m[a] == u'(';
  return a >= m.size() || kBareCallSuffixes.find(m[a]) != StrView::npos;
}

const NameChains& ChainsOf(FileScan& s, bool fold) {
  std::unique_ptr<NameChains>& chains = BodyCheckTablesOf(s).chains[fold];
  if (!chains) {
    chains = std::make_unique<NameChains>(s.tables().string_functions, fold);
  }
  return *chains;
}

// The characters of a stretch of up to 16 of a line: bit i for the i-th.
struct LineMarks {
  uint32_t starts;   // one of " (.,", after which a call can start
  uint32_t quotes;   // a quote
  uint32_t letters;  // U+0040 or past it (an ASCII letter, among others)
};

// The search of one line for the plain-form calls.
class StringFunctionSearch {
 public:
  // hits must be empty; the search appends to it in the order of positions.
  StringFunctionSearch(StrView m, const std::vector<StringFunction>& fns,
                       bool fold, std::vector<StringFunctionHit>* hits)
      : m_(m), fns_(fns), fold_(fold), hits_(*hits) {}

  // Looks at every position where a call can start (the start of the line
  // and after one of " (.,"), in order, for the names that start with the
  // characters there (chains). The positions after " (.," are found 16
  // characters at a time.
  //
  // With kSkipLiterals the line is the line as written, and positions
  // inside its literals are passed over: a character is inside one when an
  // odd number of quotes stands before it (a doubled quote inside a literal
  // keeps the count odd). That is the search of the masked line when the
  // names are literal-proof (NameChains) and every literal of the line is
  // closed, which is when the line holds an even number of quotes; returns
  // false when it holds an odd number (the masked line is then the line
  // itself, and the caller searches it again without kSkipLiterals).
  template <bool kSkipLiterals>
  bool Run(const NameChains& chains) {
    const size_t n = m_.size();
    // Every name starts with an ASCII letter or a character past U+007F
    // (as the mode sees it), or this lets any character start one.
    const uint32_t any_start = chains.letter_starts() ? 0 : 0xFFFF;
    uint32_t carry = 1;   // a call can start at the start of the line
    uint32_t inside = 0;  // 0xFFFF when the stretch starts inside a literal
    // The stretch at k with its marks; bit i of `valid`: m_[k + i] is part
    // of the line.
    const auto stretch = [&](const LineMarks& marks, size_t k, uint32_t valid) {
      uint32_t after = marks.starts;
      if (kSkipLiterals && (marks.quotes | inside) != 0) {
        // Bit i: the number of quotes up to m_[k + i] is odd.
        uint32_t odd = marks.quotes;
        odd ^= odd << 1;
        odd ^= odd << 2;
        odd ^= odd << 4;
        odd ^= odd << 8;
        odd = (odd ^ inside) & 0xFFFF;
        inside = (odd >> 15) != 0 ? 0xFFFF : 0;
        after &= ~odd;
      }
      // Bit i: a call can start at m_[k + i] (not past the line's end), and
      // a name can start with its character.
      uint32_t starts =
          (after << 1 | carry) & (marks.letters | any_start) & valid;
      carry = (after >> 15) & 1;
      while (starts != 0) {
        const unsigned i = static_cast<unsigned>(__builtin_ctz(starts));
        starts &= starts - 1;
        At(k + i, chains);
      }
    };
    size_t k = 0;
    for (; n - k >= 16; k += 16) stretch(Marks16(m_.data() + k), k, 0xFFFF);
    if (k < n) stretch(TailMarks(k), k, (uint32_t{1} << (n - k)) - 1);
    return inside == 0;
  }

 private:
  // The marks of m_[k, n), fewer than 16 characters at the line's end
  // (bits past the line's end are clear but for letters).
  LineMarks TailMarks(size_t k) const {
    const size_t n = m_.size();
    if (n >= 16) {
      const LineMarks marks = Marks16(m_.data() + n - 16);
      const unsigned shift = static_cast<unsigned>(k + 16 - n);
      return {marks.starts >> shift, marks.quotes >> shift,
              marks.letters >> shift};
    }
    char16_t padded[16] = {};  // U+0000 is neither mark
    for (size_t i = k; i < n; ++i) padded[i - k] = m_[i];
    return Marks16(padded);
  }

#if defined(__SSE2__)
  // The SSE2 form of the rule below: units up to U+00FF keep their value
  // as a byte when packed, the others become 0x00 or 0xFF, neither of
  // which is one of " (.,\"", and both of which count as letters.
  static LineMarks Marks16(const char16_t* p) {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
    const __m128i b = _mm_packus_epi16(low, high);
    const __m128i starts =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8(' ')),
                                  _mm_cmpeq_epi8(b, _mm_set1_epi8('('))),
                     _mm_or_si128(_mm_cmpeq_epi8(b, _mm_set1_epi8('.')),
                                  _mm_cmpeq_epi8(b, _mm_set1_epi8(','))));
    const __m128i quotes = _mm_cmpeq_epi8(b, _mm_set1_epi8('"'));
    // Bytes from 0x40 up (unsigned), and 0x00.
    const __m128i zero = _mm_setzero_si128();
    const __m128i letters =
        _mm_or_si128(_mm_cmpeq_epi8(_mm_max_epu8(b, _mm_set1_epi8(0x40)), b),
                     _mm_cmpeq_epi8(b, zero));
    return {static_cast<uint32_t>(_mm_movemask_epi8(starts)),
            static_cast<uint32_t>(_mm_movemask_epi8(quotes)),
            static_cast<uint32_t>(_mm_movemask_epi8(letters))};
  }
#else
  // Bit i of starts: a call can start after p[i] (a call starts at the
  // start of the line or after one of " (.,"); of quotes: p[i] is a quote;
  // of letters: p[i] is U+0040 or past it (every ASCII letter and every
  // character past U+007F), or U+0000.
  static LineMarks Marks16(const char16_t* p) {
    LineMarks marks{0, 0, 0};
    for (int i = 0; i < 16; ++i) {
      const char16_t c = p[i];
      if (c == u' ' || c == u'(' || c == u'.' || c == u',') {
        marks.starts |= uint32_t{1} << i;
      }
      if (c == u'"') marks.quotes |= uint32_t{1} << i;
      if (c >= 0x40 || c == 0) marks.letters |= uint32_t{1} << i;
    }
    return marks;
  }
#endif

  // The names that can start at the call start f. Most positions start
  // no name: the pair of their first two characters rules them out, for
  // most lines without folding either.
  void At(size_t f, const NameChains& chains) {
    if (f + 1 < m_.size()) {
      const char16_t c = m_[f], c1 = m_[f + 1];
      if ((c | c1) < 0x80 && !chains.MayStartWithAscii(c, c1)) return;
    }
    Compare(f, chains);
  }

  // At for the few positions the pairs as written let through (kept out
  // of the search of the starts, which then needs fewer registers).
  [[gnu::noinline]] void Compare(size_t f, const NameChains& chains) {
    const char16_t c = Folded(m_[f], fold_);
    // At has tested the pair when both its characters are below U+0080.
    if (c < 0x80 && f + 1 < m_.size() && (m_[f] | m_[f + 1]) >= 0x80 &&
        !chains.MayStartWith(c, Folded(m_[f + 1], fold_))) {
      return;
    }
    for (int k = chains.First(c); k >= 0; k = chains.Next(k)) {
      if (c < 0x80 || Folded(fns_[k].name[0], fold_) == c) {
        const NameChains::PreparedName& name = chains.Prepared(k);
        if (name.fast) {
          if (PreparedAt(m_, f, name, fold_)) Found(k, f);
        } else {
          Try(k, f);
        }
      }
    }
    for (size_t k = NameChains::kChained; k < fns_.size(); ++k) {
      if (NameChains::Callable(fns_[k]) &&
          Folded(fns_[k].name[0], fold_) == c) {
        Try(static_cast<int>(k), f);
      }
    }
  }

  // Name k at the call start f; its first character matches.
  void Try(int k, size_t f) {
    const Str& name = fns_[k].name;
    if (!RestAt(m_, f, name, fold_)) return;
    Found(k, f);
  }

  // Name k stands at the call start f.
  void Found(int k, size_t f) {
    const StringFunction& fn = fns_[k];
    if (fn.not_after_on && !error_examined_) return;
    const size_t a = f + fn.name.size();
    if (a < m_.size() && m_[a] == u'$') return;  // the "$" form is used
    if (fn.not_after_on && f >= 3 && m_.substr(f - 3, 2) == u"On"sv) {
      error_examined_ = false;
      return;
    }
    if (IsPlainCall(m_, a, fn)) hits_.push_back({k, f});
  }

  StrView m_;
  const std::vector<StringFunction>& fns_;
  bool fold_;
  std::vector<StringFunctionHit>& hits_;
  bool error_examined_ = true;  // until "On Error" stops "Error" on this line
};

// All calls of plain-form string functions in the line into *hits (emptied
// first), ordered by name index, then by position. The line is searched
// with its literals masked (MaskStringLiterals) into *masked, or, when the
// names are literal-proof, as it is, passing over its literals.
//
// Occurrences are only looked for where a call can start (the start of the
// line or after " (.,"): an occurrence elsewhere is never reported. This
// equals a left-to-right search of each name that resumes after every
// occurrence, because no built-in name can overlap an occurrence of itself
// (none has a proper prefix that is also its suffix).
void FindStringFunctionCalls(FileScan& s, const Str& line, bool fold,
                             Str* masked,
                             std::vector<StringFunctionHit>* hits) {
  hits->clear();
  const std::vector<StringFunction>& fns = s.tables().string_functions;
  const NameChains& chains = ChainsOf(s, fold);
  bool searched = false;
  if (chains.literal_proof()) {
    searched = StringFunctionSearch(line, fns, fold, hits).Run<true>(chains);
    if (!searched) hits->clear();  // a literal is not closed: none masked
  }
  if (!searched) {
    StrView m = line;
    if (!chains.literal_proof() && FindUnit(m, u'"') != StrView::npos) {
      MaskStringLiterals(line, masked);
      m = *masked;
    }
    StringFunctionSearch(m, fns, fold, hits).Run<false>(chains);
  }
  if (hits->size() > 1) {
    std::stable_sort(
        hits->begin(), hits->end(),
        [](const StringFunctionHit& x, const StringFunctionHit& y) {
          return x.index < y.index;
        });
  }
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

// A reported reference to control k whose name ends at `end`.
struct ControlHit {
  uint32_t control;
  uint32_t end;
  bool operator<(const ControlHit& o) const {
    return control != o.control ? control < o.control : end < o.end;
  }
};

// The default property of the control, or null when it has none to check.
const Str* DefaultPropertyOf(const FileScan& s, const ControlRecord& control) {
  const std::vector<ControlDefault>& defaults = s.tables().control_defaults;
  if (control.name.empty() || control.default_index < 0 ||
      static_cast<size_t>(control.default_index) >= defaults.size()) {
    return nullptr;
  }
  return &defaults[control.default_index].default_property;
}

// The period after a control's name that ends at a: the one right there, or
// the one after the ")" closing the "(" there; npos when there is none.
size_t PeriodAfter(StrView line, size_t a, CloseParenTable& parens) {
  size_t c = a;
  if (a < line.size() && line[a] == u'(') c = parens.CloseOf(a) + 1;
  return c < line.size() && line[c] == u'.' ? c : StrView::npos;
}

// Control k the literal way: each occurrence of its name, the search going
// on after it, followed (after an index in parentheses) by "." and the
// default property.
void FindControlReferences(FileScan& s, const Str& line, uint32_t k,
                           CloseParenTable& parens,
                           std::vector<ControlHit>* hits) {
  const ControlRecord& control = s.controls[k];
  const Str* v = DefaultPropertyOf(s, control);
  if (v == nullptr) return;
  const int mode = s.settings().compare_mode;
  size_t p = 0;
  while (p < line.size()) {
    size_t f = FindInMode(line, control.name, p, mode);
    if (f == StrView::npos) break;
    size_t a = f + control.name.size();
    size_t c = PeriodAfter(line, a, parens);
    if (c != StrView::npos && DefaultPropertyAt(line, c, *v)) {
      hits->push_back({k, static_cast<uint32_t>(a)});
    }
    p = a;
  }
}

// Whether some proper prefix of the name is also its suffix: only then can
// two occurrences overlap, and the search that goes on after each
// occurrence pass over one.
bool CanOverlapItself(StrView name) {
  // A suffix from j equal to a prefix starts with the name's first
  // character.
  for (size_t j = 1; j < name.size(); ++j) {
    if (name[j] == name[0] && name.substr(j) == name.substr(0, name.size() - j))
      return true;
  }
  return false;
}

// The slot of the edge from node by character c in the index's table: the
// edge's own, or the free slot where it would stand.
size_t EdgeSlot(const ControlNameIndex& index, uint32_t node, char16_t c) {
  const uint64_t key = (uint64_t{node} + 1) << 16 | c;
  const size_t mask = index.edges.size() - 1;
  size_t slot = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
  while (index.edges[slot].key != 0 && index.edges[slot].key != key) {
    slot = (slot + 1) & mask;
  }
  return slot;
}

// The node after node by character c, or -1 when no name continues so.
inline int64_t ChildOf(const ControlNameIndex& index, uint32_t node,
                       char16_t c) {
  const uint32_t only = index.only_child[node];
  if (only != ControlNameIndex::kManyChildren) {
    if (only == ControlNameIndex::kNoChild || index.only_char[node] != c) {
      return -1;
    }
    return only;
  }
  const ControlNameIndex::Edge& edge = index.edges[EdgeSlot(index, node, c)];
  return edge.key == 0 ? -1 : int64_t{edge.child};
}

// A new node of the index's tree, without children yet.
uint32_t NewNode(ControlNameIndex& index) {
  index.only_child.push_back(ControlNameIndex::kNoChild);
  index.only_char.push_back(0);
  return static_cast<uint32_t>(index.only_child.size() - 1);
}

// Enters the edge from node by c in the table of edges.
void AddEdge(ControlNameIndex& index, uint32_t node, char16_t c,
             uint32_t child) {
  ControlNameIndex::Edge& edge = index.edges[EdgeSlot(index, node, c)];
  edge.key = (uint64_t{node} + 1) << 16 | c;
  edge.child = child;
}

// Adds the name, read backwards, to the index's tree; returns the node
// that reads all of it. A node's one child is kept with the node; the
// table of edges holds the children of the nodes that have more.
uint32_t AddNamePath(ControlNameIndex& index, StrView name) {
  uint32_t node = 0;
  for (size_t j = name.size(); j-- > 0;) {
    const char16_t c = name[j];
    const uint32_t only = index.only_child[node];
    uint32_t child;
    if (only == ControlNameIndex::kNoChild) {
      child = NewNode(index);
      index.only_child[node] = child;
      index.only_char[node] = c;
    } else if (only != ControlNameIndex::kManyChildren) {
      if (index.only_char[node] == c) {
        child = only;
      } else {
        child = NewNode(index);
        AddEdge(index, node, index.only_char[node], only);
        AddEdge(index, node, c, child);
        index.only_child[node] = ControlNameIndex::kManyChildren;
      }
    } else {
      const ControlNameIndex::Edge& edge =
          index.edges[EdgeSlot(index, node, c)];
      if (edge.key != 0) {
        child = edge.child;
      } else {
        child = NewNode(index);
        AddEdge(index, node, c, child);
      }
    }
    node = child;
  }
  return node;
}

// Lists the controls of each node, ascending (ends[i] is the node of
// control controls[i], the controls ascending), by counting.
void ListNamedControls(ControlNameIndex& index,
                       const std::vector<uint32_t>& ends,
                       const std::vector<uint32_t>& controls) {
  const size_t nodes = index.only_child.size();
  index.named_begin.assign(nodes + 1, 0);
  for (uint32_t node : ends) ++index.named_begin[node + 1];
  for (size_t n = 0; n < nodes; ++n) {
    index.named_begin[n + 1] += index.named_begin[n];
  }
  // Each node's start serves as its cursor, and ends as the next one's
  // start; the starts are then moved back into place.
  index.named.resize(ends.size());
  for (size_t i = 0; i < ends.size(); ++i) {
    index.named[index.named_begin[ends[i]]++] = controls[i];
  }
  for (size_t n = nodes; n > 0; --n) {
    index.named_begin[n] = index.named_begin[n - 1];
  }
  index.named_begin[0] = 0;
}

ControlNameIndex& ControlIndexOf(FileScan& s) {
  ControlNameIndex& index = s.control_index;
  const int mode = s.settings().compare_mode;
  if (index.control_count == s.controls.size() && index.compare_mode == mode) {
    return index;
  }
  const bool fold = mode == 1;
  index = ControlNameIndex();
  index.control_count = s.controls.size();
  index.compare_mode = mode;
  // The names as the mode sees them, one after the other in `folded`, each
  // ending at name_ends[i], of control controls[i].
  Str folded;
  std::vector<size_t> name_ends;
  std::vector<uint32_t> controls;
  for (uint32_t k = 0; k < s.controls.size(); ++k) {
    if (DefaultPropertyOf(s, s.controls[k]) == nullptr) continue;
    const size_t begin = folded.size();
    for (char16_t c : s.controls[k].name) folded.push_back(Folded(c, fold));
    if (CanOverlapItself(StrView(folded).substr(begin))) {
      folded.resize(begin);
      index.overlapping.push_back(k);
      continue;
    }
    name_ends.push_back(folded.size());
    controls.push_back(k);
  }
  // Every character of a name adds at most one node. A name's path leaves
  // the tree at most once, so it enters at most two edges in the table
  // (the first child of the node where it leaves too, when that node had
  // one); the table is kept at most half full.
  size_t slots = 16;
  while (slots < 4 * controls.size()) slots *= 2;
  index.edges.assign(slots, ControlNameIndex::Edge());
  index.only_child.reserve(folded.size() + 1);
  index.only_char.reserve(folded.size() + 1);
  index.only_child.assign(1, ControlNameIndex::kNoChild);
  index.only_char.assign(1, 0);
  std::vector<uint32_t> ends(controls.size());
  size_t begin = 0;
  for (size_t i = 0; i < controls.size(); ++i) {
    const StrView name = StrView(folded).substr(begin, name_ends[i] - begin);
    begin = name_ends[i];
    const char16_t last = name.back();
    index.last_chars[(last & 1023) >> 6] |= uint64_t{1} << (last & 63);
    ends[i] = AddNamePath(index, name);
  }
  ListNamedControls(index, ends, controls);
  return index;
}

// The references whose name ends at a (line[a] is "." or "("): the text
// before a read backwards down the index's tree finds every such name,
// whatever its length.
void ReferencesEndingAt(FileScan& s, const Str& line, size_t a,
                        const ControlNameIndex& index, CloseParenTable& parens,
                        std::vector<ControlHit>* hits) {
  const bool fold = index.compare_mode == 1;
  const char16_t last = Folded(line[a - 1], fold);
  if (!(index.last_chars[(last & 1023) >> 6] >> (last & 63) & 1)) return;
  size_t c = StrView::npos;
  bool period_known = false;
  uint32_t node = 0;
  for (size_t j = a; j-- > 0;) {
    const int64_t child = ChildOf(index, node, Folded(line[j], fold));
    if (child < 0) return;
    node = static_cast<uint32_t>(child);
    const uint32_t begin = index.named_begin[node];
    const uint32_t end = index.named_begin[node + 1];
    if (begin == end) continue;
    if (!period_known) {
      c = PeriodAfter(line, a, parens);
      period_known = true;
    }
    if (c == StrView::npos) return;
    for (uint32_t i = begin; i < end; ++i) {
      const uint32_t k = index.named[i];
      if (DefaultPropertyAt(line, c, *DefaultPropertyOf(s, s.controls[k]))) {
        hits->push_back({k, static_cast<uint32_t>(a)});
      }
    }
  }
}

// Bit i: p[i] is "." or "(" (where a reported name can end), for 8 units.
inline uint32_t NameEnds8(const char16_t* p) {
#if defined(__SSE2__)
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i ends = _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('.')),
                                    _mm_cmpeq_epi16(v, _mm_set1_epi16('(')));
  return static_cast<uint32_t>(
      _mm_movemask_epi8(_mm_packs_epi16(ends, _mm_setzero_si128())));
#else
  uint32_t marks = 0;
  for (int i = 0; i < 8; ++i) {
    if (p[i] == u'.' || p[i] == u'(') marks |= uint32_t{1} << i;
  }
  return marks;
#endif
}

// Every reference of the line, as the search of each control's name in the
// list's order finds them: by control, then by position.
//
// A name that cannot overlap itself is found at every occurrence, so the
// line is walked once: at each "." and "(" after the first character
// (where a reported name ends; found 8 characters at a time) the index
// gives the names that end there. Names that can overlap themselves are
// searched as written.
void FindReferences(FileScan& s, const Str& line, ControlNameIndex& index,
                    std::vector<ControlHit>* hits) {
  CloseParenTable parens(line);
  const size_t n = line.size();
  if (!index.named.empty()) {
    for (size_t k = 1; k < n; k += 8) {
      uint32_t marks = 0;
      if (n - k >= 8) {
        marks = NameEnds8(line.data() + k);
      } else {
        for (size_t i = k; i < n; ++i) {
          if (line[i] == u'.' || line[i] == u'(') {
            marks |= uint32_t{1} << (i - k);
          }
        }
      }
      while (marks != 0) {
        const size_t a = k + static_cast<unsigned>(__builtin_ctz(marks));
        marks &= marks - 1;
        ReferencesEndingAt(s, line, a, index, parens, hits);
      }
    }
  }
  for (uint32_t k : index.overlapping) {
    FindControlReferences(s, line, k, parens, hits);
  }
}

// --- user words ------------------------------------------------------------

// The text a user word looks for anywhere in the line, or none when it is
// a pattern matched against the whole line: a plain word is such a text,
// and so is a pattern "*text*" whose text holds no wildcard (its Like
// match is the search of the text).
std::optional<StrView> UserWordText(const UserWord& word) {
  const StrView p = word.pattern;
  if (word.match_kind == 0) return p;
  if (p.size() < 3 || p.front() != u'*' || p.back() != u'*') {
    return std::nullopt;
  }
  const StrView text = p.substr(1, p.size() - 2);
  if (text.find_first_of(u"*?#["sv) != StrView::npos) return std::nullopt;
  return text;
}

// Marks as found the group's texts not found yet that stand at `at`, where
// one of its first characters stands; returns how many (kept out of the
// search of the first characters, which then needs fewer registers).
[[gnu::noinline]] size_t CompareTextsAt(StrView line, size_t at,
                                        UserWordIndex& index,
                                        const UserWordIndex::Group& group) {
  const char16_t c = line[at];
  size_t j = 0;
  while (group.firsts[j] != c) ++j;
  size_t count = 0;
  for (uint32_t w = group.begin[j]; w < group.begin[j + 1]; ++w) {
    const uint32_t word = group.words[w];
    uint64_t& found = index.found[word / 64];
    const uint64_t bit = uint64_t{1} << (word % 64);
    if ((found & bit) != 0) continue;
    const Str& text = index.texts[word];
    if (text.size() > line.size() - at) continue;
    size_t i = 1;
    while (i < text.size() && line[at + i] == text[i]) ++i;
    if (i < text.size()) continue;
    found |= bit;
    ++count;
  }
  return count;
}

// The first characters of a group of kCount, compared with 16 characters
// of a line at a time.
template <size_t kCount>
class FirstCharacters {
 public:
  explicit FirstCharacters(const UserWordIndex::Group& group) {
    for (size_t j = 0; j < kCount; ++j) {
#if defined(__SSE2__)
      firsts_[j] = _mm_set1_epi16(static_cast<int16_t>(group.firsts[j]));
#else
      firsts_[j] = group.firsts[j];
#endif
    }
  }

  // Bit i: p[i] is one of the first characters.
#if defined(__SSE2__)
  uint32_t Marks16(const char16_t* p) const {
    const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i high =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 8));
    __m128i hit_low = _mm_cmpeq_epi16(low, firsts_[0]);
    __m128i hit_high = _mm_cmpeq_epi16(high, firsts_[0]);
    for (size_t j = 1; j < kCount; ++j) {
      hit_low = _mm_or_si128(hit_low, _mm_cmpeq_epi16(low, firsts_[j]));
      hit_high = _mm_or_si128(hit_high, _mm_cmpeq_epi16(high, firsts_[j]));
    }
    return static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_packs_epi16(hit_low, hit_high)));
  }
#else
  uint32_t Marks16(const char16_t* p) const {
    uint32_t marks = 0;
    for (int i = 0; i < 16; ++i) {
      for (size_t j = 0; j < kCount; ++j) {
        if (p[i] == firsts_[j]) marks |= uint32_t{1} << i;
      }
    }
    return marks;
  }
#endif

 private:
#if defined(__SSE2__)
  __m128i firsts_[kCount];
#else
  char16_t firsts_[kCount];
#endif
};

// Marks as found (index.found) the group's texts that the line holds: the
// places where one of the first characters stands are found 16 characters
// at a time, and only the texts of that character are compared there, when
// the character after it may follow it in one of them (Group::pairs); the
// search ends when every text of the group is found.
template <size_t kCount>
void FindUserWordTextsOf(StrView line, UserWordIndex& index,
                         const UserWordIndex::Group& group) {
  const FirstCharacters<kCount> firsts(group);
  const size_t n = line.size();
  size_t left = group.words.size();  // texts not found yet
  // Compares the texts at the marked places of the stretch at k; returns
  // whether every text is found.
  const auto stretch = [&](uint32_t marks, size_t k) {
    while (marks != 0) {
      const size_t at = k + static_cast<unsigned>(__builtin_ctz(marks));
      marks &= marks - 1;
      if (at + 1 < n &&
          ((group.pairs[line[at] & 63] >> (line[at + 1] & 63)) & 1) == 0) {
        continue;
      }
      left -= CompareTextsAt(line, at, index, group);
      if (left == 0) return true;
    }
    return false;
  };
  size_t k = 0;
  for (; n - k >= 16; k += 16) {
    if (stretch(firsts.Marks16(line.data() + k), k)) return;
  }
  if (k == n) return;
  uint32_t marks;
  if (n >= 16) {
    marks = firsts.Marks16(line.data() + n - 16) >>
            static_cast<unsigned>(k + 16 - n);
  } else {
    char16_t padded[16];
    std::fill(std::begin(padded), std::end(padded), group.pad);
    std::copy(line.begin(), line.end(), padded);
    marks = firsts.Marks16(padded);
  }
  stretch(marks, k);
}

void FindUserWordTexts(StrView line, UserWordIndex& index,
                       const UserWordIndex::Group& group) {
  static_assert(UserWordIndex::kGroupSize == 8, "one case per group size");
  switch (group.count) {
    case 1:
      return FindUserWordTextsOf<1>(line, index, group);
    case 2:
      return FindUserWordTextsOf<2>(line, index, group);
    case 3:
      return FindUserWordTextsOf<3>(line, index, group);
    case 4:
      return FindUserWordTextsOf<4>(line, index, group);
    case 5:
      return FindUserWordTextsOf<5>(line, index, group);
    case 6:
      return FindUserWordTextsOf<6>(line, index, group);
    case 7:
      return FindUserWordTextsOf<7>(line, index, group);
    default:
      return FindUserWordTextsOf<8>(line, index, group);
  }
}

}  // namespace

BodyCheckTables& MakeBodyCheckTables(FileScan& s) {
  s.body_check_tables = std::make_shared<BodyCheckTables>();
  return *s.body_check_tables;
}

UserWordIndex& MakeUserWords(FileScan& s) {
  std::optional<UserWordIndex>& made = BodyCheckTablesOf(s).user_words;
  if (made) return *made;
  UserWordIndex& index = made.emplace();
  const std::vector<UserWord>& words = s.tables().user_words;
  index.texts.resize(words.size());
  index.patterns.reserve(words.size());
  // At least one word of bits, cleared for every line.
  index.every_line.assign(words.size() / 64 + 1, 0);
  index.found.assign(index.every_line.size(), 0);
  // The texts by first character, in the order of the words.
  std::vector<std::pair<char16_t, uint32_t>> firsts;
  for (size_t k = 0; k < words.size(); ++k) {
    const UserWord& word = words[k];
    index.patterns.emplace_back(word.match_kind == 0 ? StrView()
                                                     : word.pattern);
    std::optional<StrView> text = UserWordText(word);
    if (!text) {
      index.pattern_words.push_back(static_cast<uint32_t>(k));
    } else if (text->empty()) {
      index.every_line[k / 64] |= uint64_t{1} << (k % 64);
    } else {
      index.texts[k] = Str(*text);
      firsts.emplace_back((*text)[0], static_cast<uint32_t>(k));
    }
  }
  std::stable_sort(
      firsts.begin(), firsts.end(),
      [](const auto& x, const auto& y) { return x.first < y.first; });
  for (size_t i = 0; i < firsts.size();) {
    if (index.groups.empty() ||
        index.groups.back().count == UserWordIndex::kGroupSize) {
      index.groups.emplace_back();
    }
    UserWordIndex::Group& group = index.groups.back();
    const char16_t c = firsts[i].first;
    group.firsts[group.count] = c;
    group.begin[group.count] = static_cast<uint32_t>(group.words.size());
    for (; i < firsts.size() && firsts[i].first == c; ++i) {
      const uint32_t word = firsts[i].second;
      group.words.push_back(word);
      const Str& text = index.texts[word];
      group.pairs[c & 63] |=
          text.size() == 1 ? ~uint64_t{0} : uint64_t{1} << (text[1] & 63);
    }
    ++group.count;
    group.begin[group.count] = static_cast<uint32_t>(group.words.size());
  }
  for (UserWordIndex::Group& group : index.groups) {
    const auto used = group.firsts.begin() + group.count;
    while (std::find(group.firsts.begin(), used, group.pad) != used) {
      ++group.pad;
    }
  }
  return index;
}

// The words are looked at in their order, as the findings of a line come:
// the texts are found first, all at once, then the patterns matched.
void CheckUserWords(FileScan& s, const Str& line) {
  if (!s.check(kUserWordMatch)) return;
  UserWordIndex& index = UserWordsOf(s);
  // Nothing below changes the index's sizes (Report writes findings only).
  uint64_t* const found = index.found.data();
  const size_t bit_words = index.found.size();
  found[0] = 0;  // the only word of bits for most lists
  for (size_t w = 1; w < bit_words; ++w) found[w] = 0;
  for (const UserWordIndex::Group& group : index.groups) {
    FindUserWordTexts(line, index, group);
  }
  for (uint32_t k : index.pattern_words) {
    // A malformed wildcard pattern (a "[" without "]") matches no line.
    if (index.patterns[k].Match(line) == LikeResult::kMatch) {
      found[k / 64] |= uint64_t{1} << (k % 64);
    }
  }
  const uint64_t* const every_line = index.every_line.data();
  for (size_t w = 0; w < bit_words; ++w) {
    uint64_t hits = found[w] | every_line[w];
    if (hits == 0) continue;
    const std::vector<UserWord>& words = s.tables().user_words;
    while (hits != 0) {
      const size_t k = w * 64 + static_cast<unsigned>(__builtin_ctzll(hits));
      hits &= hits - 1;
      Report(s, kUserWordMatch, s.ReportedLine(s.line_counter), s.proc_name,
             line, words[k].message);
    }
  }
}

void CheckStringFunctions(FileScan& s, const Str& line) {
  if (!s.check(kStringFunction)) return;
  const std::vector<StringFunction>& fns = s.tables().string_functions;
  // Kept from line to line: this runs for every procedure line.
  BodyCheckTables& tables = BodyCheckTablesOf(s);
  Str& masked = tables.masked_line;
  std::vector<StringFunctionHit>& hits = tables.function_hits;
  FindStringFunctionCalls(s, line, s.settings().compare_mode == 1, &masked,
                          &hits);
  for (const StringFunctionHit& hit : hits) {
    Report(s, kStringFunction, s.ReportedLine(s.line_counter), s.proc_name,
           line, fns[hit.index].name);
  }
  if (masked.capacity() > kKeptBufferSize) Str().swap(masked);
  if (hits.capacity() > kKeptBufferSize) {
    std::vector<StringFunctionHit>().swap(hits);
  }
}

namespace {

// CheckDefaultProperties past its first tests (kept out of line, so that
// the lines those sort out cost no more than the tests).
[[gnu::noinline]] void CheckDefaultPropertiesOf(FileScan& s, const Str& line) {
  ControlNameIndex& index = ControlIndexOf(s);
  thread_local std::vector<ControlHit> hits;
  hits.clear();
  FindReferences(s, line, index, &hits);
  // A line that writes properties (a user control's WriteProperties) names
  // them on purpose (looked for only when there is something to report).
  if (!hits.empty() && FindText(line, u".WriteProperty("sv) == StrView::npos) {
    std::sort(hits.begin(), hits.end());
    for (const ControlHit& hit : hits) {
      Report(s, kImplicitDefaultProperty, s.ReportedLine(s.line_counter),
             s.proc_name, line, *DefaultPropertyOf(s, s.controls[hit.control]));
    }
  }
  if (hits.capacity() > kKeptBufferSize) {
    std::vector<ControlHit>().swap(hits);
  }
}

}  // namespace

void CheckDefaultProperties(FileScan& s, const Str& line) {
  if (s.controls.empty()) return;
  // Every reference reported has a period after the control's name.
  if (FindUnit(line, u'.') == StrView::npos) return;
  CheckDefaultPropertiesOf(s, line);
}

void DetectErrorHandler(FileScan& s, const Str& line) {
  if (s.error_handler_seen) return;
  if (StartsWith(line, u"On Error "sv) || line == u"Try"sv) {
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
