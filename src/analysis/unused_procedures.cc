#include "analysis/unused_procedures.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "analysis/analysis_error.h"
#include "analysis/logical_line.h"
#include "analysis/name_matcher.h"
#include "analysis/report.h"
#include "analysis/text_scan.h"
#include "model/finding.h"
#include "text/find.h"

namespace zk {
using namespace std::string_view_literals;

namespace {

constexpr StrView kPlaceholder = kLiteralPlaceholder;

bool OverlapsPlaceholder(StrView name);

// The private procedures' names, each distinct name once, with the entries
// that carry it. Entries with an empty name are kept apart: an empty name
// occurs in every line.
struct ProcedureNames {
  std::vector<StrView> names;  // in the entries, sorted
  // The entries of name k are entries[first[k]] to entries[first[k + 1]],
  // in their order.
  std::vector<size_t> entries;
  std::vector<size_t> first;
  std::vector<size_t> unnamed;  // entries with an empty name
  size_t unused = 0;            // entries with use count 0
};

// Groups the entries by name: sorted by name and then by position, so that
// equal names stand together in the order of their entries.
ProcedureNames CollectNames(const std::vector<PrivateProcedure>& procs) {
  ProcedureNames result;
  result.entries.reserve(procs.size());
  result.names.reserve(procs.size());
  result.first.reserve(procs.size() + 1);
  for (size_t e = 0; e < procs.size(); ++e) {
    if (procs[e].use_count == 0) ++result.unused;
    if (procs[e].name.empty()) {
      result.unnamed.push_back(e);
    } else {
      result.entries.push_back(e);
    }
  }
  std::sort(result.entries.begin(), result.entries.end(),
            [&](size_t a, size_t b) {
              const int order = procs[a].name.compare(procs[b].name);
              return order != 0 ? order < 0 : a < b;
            });
  for (size_t i = 0; i < result.entries.size(); ++i) {
    const StrView name = procs[result.entries[i]].name;
    if (result.names.empty() || result.names.back() != name) {
      result.names.push_back(name);
      result.first.push_back(i);
    }
  }
  result.first.push_back(result.entries.size());
  return result;
}

// The lines of a file as the reference scan reads them: which of them it
// searches (the code of procedure lines), and in which procedure.
class ReferenceLines {
 public:
  // For the reference scan of the lines as they are read again.
  explicit ReferenceLines(ReferenceLineState& state) : st_(state) {}
  // For the lines kept of the file's first reading: each opened procedure
  // begins a part of the kept code, its name in kept.names (st_.current is
  // not used).
  explicit ReferenceLines(KeptReferences& kept)
      : st_(kept.state), kept_(&kept) {}

  // The code of one logical line of the file (reference form) that is to be
  // searched, or nullptr for a line that is not (the header, module-level
  // lines, heads, end lines, empty lines and comments).
  const Str* Code(const Str& line);
  // The same for a line that is neither empty, a comment nor an attribute
  // line, given without its comment as the scanner cuts it.
  const Str* CodeOfCut(const Str& cut, bool holds_quote);

 private:
  const Str& Cleaned(const Str& line);
  const Str& CleanedCut(const Str& cut, bool holds_quote);
  void OpenProcedure(const Str& text);

  ReferenceLineState& st_;
  KeptReferences* kept_ = nullptr;
};

// The reference scan's counting over one file. The use counts of the
// entries tell used procedures from unused ones: a name seen used is no
// longer looked for, and the scan ends once every entry is used.
class ReferenceScan {
 public:
  explicit ReferenceScan(std::vector<PrivateProcedure>& procs)
      : procs_(procs), names_(CollectNames(procs)) {
    searched_.reserve(names_.names.size());
    searched_names_.reserve(names_.names.size());
    SearchUnusedNames();
  }

  // One logical line of the file (reference form). Returns false once every
  // entry has been seen used: the rest of the file cannot change the report.
  bool Line(const Str& line);

  // The kept code of a file's procedures, part by part.
  void CountKept(const KeptReferences& kept);

 private:
  void SearchUnusedNames();
  void CountUses(const Str& text);
  void UseName(size_t k, StrView current);
  void UseUnnamed(StrView current);
  void Use(size_t entry);

  std::vector<PrivateProcedure>& procs_;
  ProcedureNames names_;
  // The names still unused when the matcher was built (a used name need not
  // be looked for again), by their number in the matcher.
  NameMatcher matcher_;
  std::vector<size_t> searched_;
  std::vector<StrView> searched_names_;  // the matcher's names
  size_t searched_unused_ = 0;           // names_.unused then
  // Whether a name of the file can overlap the literal placeholder, so that
  // the stand-ins of the kept code must be searched as placeholders.
  bool placeholder_matters_ = false;
  Str expanded_;  // a part of the kept code with its placeholders
  ReferenceLineState state_;
  ReferenceLines lines_{state_};
};

inline bool IsEndLine(StrView text) {
  if (text.size() != 7 && text.size() != 12) return false;  // most lines
  return text == u"End Function"sv || text == u"End Sub"sv ||
         text == u"End Property"sv;
}

}  // namespace

// The words are looked for where a word can start them: at 0 and after a
// space, the places after a space being found eight at a time.
size_t OpenedProcedureNameStart(StrView text) {
  size_t function = Str::npos, property = Str::npos;
  // Whether "Sub " starts at at; notes the first "Function " and
  // "Property " on the way.
  const auto sub_at = [&](size_t at) {
    const StrView rest = text.substr(at);
    switch (text[at]) {
      case u'S':
        return StartsWith(rest, u"Sub "sv);
      case u'F':
        if (function == Str::npos && StartsWith(rest, u"Function "sv)) {
          function = at + 9;
        }
        return false;
      case u'P':
        if (property == Str::npos && StartsWith(rest, u"Property "sv)) {
          property = at + 9 + 4;
        }
        return false;
      default:
        return false;
    }
  };
  const size_t n = text.size();
  if (n == 0) return Str::npos;
  if (sub_at(0)) return 4;
  size_t at = 1;
#if defined(__SSE2__)
  // Sixteen places at a time (a head is some seventy units long), the
  // units and the units before them packed to bytes: a unit above 255
  // becomes 255 (or 0 from 0x8000 on), neither a space nor S, F or P.
  {
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i s = _mm_set1_epi8('S');
    const __m128i f = _mm_set1_epi8('F');
    const __m128i p = _mm_set1_epi8('P');
    for (; at + 16 <= n; at += 16) {
      const __m128i* const b =
          reinterpret_cast<const __m128i*>(text.data() + at - 1);
      const __m128i* const u =
          reinterpret_cast<const __m128i*>(text.data() + at);
      const __m128i before =
          _mm_packus_epi16(_mm_loadu_si128(b), _mm_loadu_si128(b + 1));
      const __m128i units =
          _mm_packus_epi16(_mm_loadu_si128(u), _mm_loadu_si128(u + 1));
      const __m128i first = _mm_or_si128(
          _mm_or_si128(_mm_cmpeq_epi8(units, s), _mm_cmpeq_epi8(units, f)),
          _mm_cmpeq_epi8(units, p));
      uint32_t places = static_cast<uint32_t>(_mm_movemask_epi8(
          _mm_and_si128(_mm_cmpeq_epi8(before, space), first)));
      while (places != 0) {  // one bit per unit
        const size_t place = at + __builtin_ctz(places);
        if (sub_at(place)) return place + 4;
        places &= places - 1;
      }
    }
  }
  // The units at at - 1 that are spaces and at at that are S, F or P.
  const __m128i space = _mm_set1_epi16(u' ');
  const __m128i s = _mm_set1_epi16(u'S');
  const __m128i f = _mm_set1_epi16(u'F');
  const __m128i p = _mm_set1_epi16(u'P');
  for (; at + 8 <= n; at += 8) {
    const __m128i before =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at - 1));
    const __m128i units =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i first = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi16(units, s), _mm_cmpeq_epi16(units, f)),
        _mm_cmpeq_epi16(units, p));
    uint32_t places = static_cast<uint32_t>(_mm_movemask_epi8(
        _mm_and_si128(_mm_cmpeq_epi16(before, space), first)));
    while (places != 0) {  // two bits per unit
      const size_t place = at + __builtin_ctz(places) / 2;
      if (sub_at(place)) return place + 4;
      places &= places - 1;
      places &= places - 1;
    }
  }
#endif
  for (; at < n; ++at) {
    if (text[at - 1] == u' ' && sub_at(at)) return at + 4;
  }
  return function != Str::npos ? function : property;
}

namespace {

const Str* ReferenceLines::Code(const Str& line) {
  // The designer section and the header block end with the attribute
  // lines; none of them is read.
  if (StartsWith(line, u"Attribute "sv)) {
    st_.header_seen = true;
    return nullptr;
  }
  if (!st_.header_seen || line.empty() || IsCommentLine(line)) return nullptr;
  if (!st_.in_procedure) {
    OpenProcedure(Cleaned(line));
    return nullptr;
  }
  const Str& text = Cleaned(line);
  if (StartsWith(line, u"End "sv) && IsEndLine(text)) {
    st_.in_procedure = false;
    st_.current.clear();
    return nullptr;
  }
  return &text;
}

const Str* ReferenceLines::CodeOfCut(const Str& cut, bool holds_quote) {
  if (!st_.header_seen) return nullptr;
  if (!st_.in_procedure) {
    OpenProcedure(CleanedCut(cut, holds_quote));
    return nullptr;
  }
  const Str& text = CleanedCut(cut, holds_quote);
  // An end line holds no literal: its text is the line, "End " first.
  if (IsEndLine(text)) {
    st_.in_procedure = false;
    st_.current.clear();
    return nullptr;
  }
  return &text;
}

bool ReferenceScan::Line(const Str& line) {
  if (const Str* code = lines_.Code(line)) CountUses(*code);
  return names_.unused > 0;
}

void ReferenceScan::SearchUnusedNames() {
  searched_.clear();
  searched_names_.clear();
  for (size_t k = 0; k < names_.names.size(); ++k) {
    if (procs_[names_.entries[names_.first[k]]].use_count != 0) continue;
    searched_names_.push_back(names_.names[k]);
    searched_.push_back(k);
  }
  matcher_.Build(searched_names_);
  searched_unused_ = names_.unused;
}

// The first unit at or after from in line that is a or b, or line.size();
// eight units at a time.
size_t FindEither(StrView line, size_t from, char16_t a, char16_t b) {
  const size_t n = line.size();
  size_t i = from;
#if defined(__SSE2__)
  const __m128i as = _mm_set1_epi16(static_cast<short>(a));
  const __m128i bs = _mm_set1_epi16(static_cast<short>(b));
  for (; i + 8 <= n; i += 8) {
    const __m128i units =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + i));
    const uint32_t hits = static_cast<uint32_t>(_mm_movemask_epi8(
        _mm_or_si128(_mm_cmpeq_epi16(units, as), _mm_cmpeq_epi16(units, bs))));
    if (hits != 0) return i + __builtin_ctz(hits) / 2;
  }
#endif
  for (; i < n; ++i) {
    if (line[i] == a || line[i] == b) return i;
  }
  return n;
}

size_t FindQuoteOrApostrophe(StrView line, size_t from) {
  return FindEither(line, from, u'"', u'\'');
}

// SkipStringLiteral(): pos is just after an opening quote; the index of the
// closing quote ("" inside a literal is an escaped quote), or line.size().
size_t SkipLiteral(StrView line, size_t pos) {
  const size_t n = line.size();
  for (size_t i = FindEither(line, pos, u'"', u'"'); i < n;
       i = FindEither(line, i + 2, u'"', u'"')) {
    if (i + 1 >= n || line[i + 1] != u'"') return i;
  }
  return n;
}

// Whether a name can share a character with an occurrence of the literal
// placeholder in a text: it lies within the placeholder or holds it, or it
// starts with an end of the placeholder or ends with a start of it. All but
// the first take a name holding the placeholder's first or last character:
// most names are told apart by their first character and one search.
bool OverlapsPlaceholder(StrView name) {
  const StrView p = kPlaceholder;
  // The placeholder's characters (ASCII), one bit each.
  static const std::array<uint64_t, 2> kChars = [] {
    std::array<uint64_t, 2> bits{};
    for (char16_t c : kPlaceholder) bits[c >> 6] |= uint64_t{1} << (c & 63);
    return bits;
  }();
  size_t i = 0;
  while (i < name.size() && name[i] < 128 &&
         (kChars[name[i] >> 6] >> (name[i] & 63) & 1) != 0) {
    ++i;
  }
  if (i == name.size() && p.find(name) != StrView::npos) return true;
  if (FindEither(name, 0, p.front(), p.back()) == name.size()) return false;
  if (name.find(p) != StrView::npos) return true;
  for (size_t k = 1; k <= std::min(name.size(), p.size()); ++k) {
    if (name.substr(0, k) == p.substr(p.size() - k) ||
        name.substr(name.size() - k) == p.substr(0, k)) {
      return true;
    }
  }
  return false;
}

inline void AppendPlaceholder(Str* out) { out->append(kPlaceholder); }

// Appends to *out (a Str or a KeptCodeSink) the line without its comment
// and with its literals masked, as MaskStringLiterals(StripComment(line))
// gives it (in the kept code each placeholder a stand-in), in one walk
// from quote to quote; first is FindQuoteOrApostrophe(line, 0).
template <typename Out>
void AppendCleaned(StrView line, size_t first, Out* out) {
  const size_t n = line.size();
  const size_t base = out->size();
  size_t i = 0;  // the line before i is done with
  for (size_t at = first;; at = FindQuoteOrApostrophe(line, i)) {
    // An apostrophe outside literals starts the comment.
    if (at == n || line[at] == u'\'') {
      out->append(line.substr(i, at - i));
      break;
    }
    const size_t close = SkipLiteral(line, at + 1);
    if (close >= n) {
      // An unclosed literal runs to the end, and masking then leaves the
      // whole line as it is.
      out->resize(base);
      out->append(line);
      break;
    }
    out->append(line.substr(i, at - i));
    AppendPlaceholder(out);
    i = close + 1;
  }
  while (out->size() > base && out->back() == u' ') out->pop_back();
}

// AppendCleaned() of the line, which without quotes or apostrophes is the
// line itself (a logical line is trimmed).
const Str& ReferenceLines::Cleaned(const Str& line) {
  const size_t first = FindQuoteOrApostrophe(line, 0);
  if (first == line.size()) return line;
  st_.cleaned.clear();
  AppendCleaned(line, first, &st_.cleaned);
  return st_.cleaned;
}

// Cleaned() of a line without its comment, which is what Cleaned() of the
// whole line gives (the comment goes, the spaces before it too): only
// literals are left to mask.
const Str& ReferenceLines::CleanedCut(const Str& cut, bool holds_quote) {
  if (!holds_quote) return cut;
  return Cleaned(cut);
}

// A line that holds " Sub ", " Function " or " Property " opens a procedure
// of this scan, a Declare line too. The name runs up to the first "(" after
// its start; a line without one (a Declare of a procedure without
// arguments, written without parentheses) has its name end at the first
// space after its start, or at the end of the line.
void ReferenceLines::OpenProcedure(const Str& text) {
  const size_t start = OpenedProcedureNameStart(text);
  if (start == Str::npos) return;
  st_.in_procedure = true;
  StrView name;
  if (start < text.size()) {
    size_t end = FindUnit(text, u'(', start);
    if (end == Str::npos) end = text.find(u' ', start);
    name =
        StrView(text).substr(start, end == Str::npos ? Str::npos : end - start);
  }
  if (kept_ == nullptr) {
    st_.current.assign(name);
    return;
  }
  // The part begins empty: CountKept() passes over a part that stays so.
  const size_t name_begin = kept_->names.size();
  kept_->names.append(name);
  kept_->parts.push_back({kept_->size, name_begin, kept_->names.size()});
}

// A procedure line: every name it holds (no word test) counts as a use,
// except the current procedure's own name.
void ReferenceScan::CountUses(const Str& text) {
  const Str& current = state_.current;
  matcher_.Scan(text, [&](size_t m) { UseName(searched_[m], current); });
  UseUnnamed(current);
  // Once half the names looked for are used, look for the others only.
  if (names_.unused > 0 && names_.unused * 2 <= searched_unused_) {
    SearchUnusedNames();
  }
}

void ReferenceScan::UseName(size_t k, StrView current) {
  if (names_.names[k] == current) return;
  for (size_t i = names_.first[k]; i < names_.first[k + 1]; ++i) {
    Use(names_.entries[i]);
  }
}

void ReferenceScan::UseUnnamed(StrView current) {
  if (!current.empty()) {
    for (size_t e : names_.unnamed) Use(e);
  }
}

void ReferenceScan::Use(size_t entry) {
  if (procs_[entry].use_count++ == 0) --names_.unused;
}

// Each part as the lines of one procedure would be: a name found anywhere in
// the part counts as a use (the lines' separator "(" is in no name), and
// whether an entry is used does not depend on the order of the lines. A
// stand-in "(" is searched as the placeholder it stands for only when a
// name looked for can overlap that: otherwise neither finds a name there.
void ReferenceScan::CountKept(const KeptReferences& kept) {
  if (!kept.stand_ins.empty()) {
    for (StrView name : names_.names) {
      if (OverlapsPlaceholder(name)) placeholder_matters_ = true;
    }
  }
  size_t begin = 0;
  size_t stand_in = 0;  // the first in the part or after it
  for (const KeptReferences::Part& part : kept.parts) {
    if (names_.unused == 0) return;
    // A procedure without code lines has no line that counts.
    if (part.end == begin) continue;
    const StrView code(kept.code.get() + begin, part.end - begin);
    const StrView name =
        StrView(kept.names)
            .substr(part.name_begin, part.name_end - part.name_begin);
    StrView text = code;
    const size_t first = stand_in;
    if (placeholder_matters_) {
      while (stand_in < kept.stand_ins.size() &&
             kept.stand_ins[stand_in] < part.end) {
        ++stand_in;
      }
    }
    if (stand_in != first) {
      expanded_.clear();
      size_t from = begin;
      for (size_t i = first; i < stand_in; ++i) {
        const size_t at = kept.stand_ins[i];
        expanded_.append(kept.code.get() + from, at - from);
        expanded_.append(kPlaceholder);
        from = at + 1;
      }
      expanded_.append(kept.code.get() + from, part.end - from);
      text = expanded_;
    }
    begin = part.end;
    matcher_.Scan(text, [&](size_t m) { UseName(searched_[m], name); });
    UseUnnamed(name);
    if (names_.unused > 0 && names_.unused * 2 <= searched_unused_) {
      SearchUnusedNames();
    }
  }
}

// "main" in any case of its ASCII letters.
bool IsMain(StrView name) {
  constexpr StrView kMain = u"main"sv;
  if (name.size() != kMain.size()) return false;
  for (size_t i = 0; i < kMain.size(); ++i) {
    const char16_t c = name[i];
    if ((c >= u'A' && c <= u'Z' ? c + 32 : c) != kMain[i]) return false;
  }
  return true;
}

void ReportUnused(FileScan& s) {
  bool sub_main_start = s.session().startup_is_sub_main;
  for (const PrivateProcedure& p : s.private_procs) {
    if (p.use_count != 0) continue;
    if (sub_main_start && IsMain(p.name)) continue;
    if (p.line == -1) continue;
    Report(s, kUnusedProcedure, p.line, p.name, Str(), Str());
  }
}

// Reads the logical lines of the reference form from `lines` until the
// scan is done with them.
void ScanReferences(FileScan& s, TextReader& lines) {
  ReferenceScan scan(s.private_procs);
  Str line;
  int counter = 0;
  while (ReadLogicalLine(lines, JoinForm::kReference, &line, &counter)) {
    if (!scan.Line(line)) break;
  }
  if (lines.failed()) throw AnalysisError(kTextErrorDeviceIO);
}

// The most code kept of one file: 16 M characters (32 MB), far more than
// any real module holds and some three times the code of a module of
// 200,000 lines, whose reading once more would cost about a third of its
// whole analysis.
constexpr size_t kKeptCodeLimit = size_t{1} << 24;

void StopKeeping(KeptReferences& kept) {
  // Too large to keep: the file is read again once scanned.
  kept.keeping = false;
  kept.code.reset();
  kept.size = kept.capacity = 0;
  std::vector<KeptReferences::Part>().swap(kept.parts);
  std::vector<uint32_t>().swap(kept.stand_ins);
  Str().swap(kept.names);
}

// Where the kept code holds masked literals as stand-ins: from 256 K
// characters on (no module of some thousand lines reaches it). In a large
// module the placeholder's fourteen characters cost the search more than a
// stand-in's note costs; in a small one the notes would cost more.
constexpr size_t kStandInsFrom = size_t{1} << 18;

// Makes kept.code room for at least n characters (n within the bound,
// which the room never passes).
void GrowKept(KeptReferences& kept, size_t n) {
  const size_t capacity =
      std::max(n, std::min(kept.capacity * 2, kKeptCodeLimit));
  std::unique_ptr<char16_t[]> code(new char16_t[capacity]);
  if (kept.size != 0) {
    std::memcpy(code.get(), kept.code.get(), kept.size * sizeof(char16_t));
  }
  kept.code = std::move(code);
  kept.capacity = capacity;
}

// Room in kept.code for n characters more (the bound is checked apart).
inline char16_t* KeptRoom(KeptReferences& kept, size_t n) {
  if (kept.size + n > kept.capacity) GrowKept(kept, kept.size + n);
  return kept.code.get() + kept.size;
}

// The kept code as AppendCleaned() writes to it. Unless the room for the
// whole line is made first (kRoomMade), text that would take the code and
// the line's "(" past the bound is left out, and the sink is then over it.
template <bool kRoomMade>
class KeptCodeSink {
 public:
  explicit KeptCodeSink(KeptReferences& kept) : kept_(kept) {}
  bool over() const { return over_; }
  size_t size() const { return kept_.size; }
  void append(StrView text) {
    if (text.empty() || over_) return;
    if (!kRoomMade) {
      if (kept_.size + text.size() + 1 > kKeptCodeLimit) {
        over_ = true;
        return;
      }
      KeptRoom(kept_, text.size());
    }
    std::memcpy(kept_.code.get() + kept_.size, text.data(),
                text.size() * sizeof(char16_t));
    kept_.size += text.size();
  }
  // A masked literal: the placeholder, or from kStandInsFrom on its
  // stand-in.
  void append_placeholder() {
    if (kept_.size < kStandInsFrom) {
      append(kPlaceholder);
      return;
    }
    if (over_) return;
    if (!kRoomMade) {
      if (kept_.size + 2 > kKeptCodeLimit) {
        over_ = true;
        return;
      }
      KeptRoom(kept_, 1);
    }
    kept_.stand_ins.push_back(static_cast<uint32_t>(kept_.size));
    kept_.code[kept_.size++] = u'(';
  }
  // Never larger; the stand-ins cut off go.
  void resize(size_t size) {
    kept_.size = size;
    while (!kept_.stand_ins.empty() && kept_.stand_ins.back() >= size) {
      kept_.stand_ins.pop_back();
    }
  }
  char16_t back() const { return kept_.code[kept_.size - 1]; }
  void pop_back() { --kept_.size; }

 private:
  KeptReferences& kept_;
  bool over_ = false;
};

template <bool kRoomMade>
void AppendPlaceholder(KeptCodeSink<kRoomMade>* out) {
  out->append_placeholder();
}

// Ends the code of a line just put in kept.code with its "(" (there is
// room for it), in the part of the current procedure (the last part: a
// line is kept only within a procedure, which began one).
void EndKeptLine(KeptReferences& kept) {
  kept.code[kept.size++] = u'(';
  kept.parts.back().end = kept.size;
}

void KeepCode(KeptReferences& kept, const Str& code) {
  const size_t n = code.size();
  if (kept.size + n + 1 > kKeptCodeLimit) {
    StopKeeping(kept);
    return;
  }
  char16_t* const to = KeptRoom(kept, n + 1);
  kept.size += n;
  EndKeptLine(kept);
  // The copy last, when nothing else is left to do.
  if (n != 0) std::memcpy(to, code.data(), n * sizeof(char16_t));
}

// A procedure line holding a quote: its literals are masked straight into
// the kept code, as CodeOfCut() would give it but with stand-ins. Unless an
// apostrophe comes before the first quote, its cleaned text holds the quote or
// a masked literal, which no end line does.
bool KeepQuotedLine(KeptReferences& kept, const Str& cut) {
  const size_t first = FindQuoteOrApostrophe(cut, 0);
  if (first == cut.size() || cut[first] == u'\'') return false;
  // Masking makes a line at most half the placeholder's length times as
  // long (a literal of two quotes becomes the placeholder), and with
  // stand-ins no longer than it was. Where the room for that and its "("
  // is there already (within the bound, as all room is), the line's parts
  // need no check each.
  const size_t most =
      (kept.size < kStandInsFrom ? cut.size() * ((kPlaceholder.size() + 1) / 2)
                                 : cut.size()) +
      1;
  if (kept.size + most <= kept.capacity) {
    KeptCodeSink<true> sink(kept);
    AppendCleaned(cut, first, &sink);
  } else {
    KeptCodeSink<false> sink(kept);
    AppendCleaned(cut, first, &sink);
    if (sink.over()) {
      StopKeeping(kept);
      return true;
    }
    KeptRoom(kept, 1);
  }
  EndKeptLine(kept);
  return true;
}

}  // namespace

void AppendCleanedLine(StrView line, Str* out) {
  AppendCleaned(line, FindQuoteOrApostrophe(line, 0), out);
}

void StartKeepingReferences(FileScan& s, long long file_size) {
  KeptReferences& kept = s.kept_references;
  kept.keeping = s.check(kUnusedProcedure) && !s.session().second_pass;
  // Room at once for as many characters as the file has bytes, within the
  // bound (each line's end of two bytes becomes one "(", and only masked
  // literals of few characters can make more); touched only as it fills.
  if (kept.keeping && file_size > 0) {
    const size_t room = static_cast<size_t>(
        std::min(file_size, static_cast<long long>(kKeptCodeLimit)));
    KeptRoom(kept, room);
    // And for a procedure every 256 characters, its name of 16, so that
    // the parts and names seldom grow.
    kept.parts.reserve(room / 256 + 8);
    kept.names.reserve(room / 16 + 128);
  }
}

void KeepJoinedLine(FileScan& s, const Str& line) {
  KeptReferences& kept = s.kept_references;
  ReferenceForm(line, kept.closing_joins, &kept.reference);
  if (const Str* code = ReferenceLines(kept).Code(kept.reference)) {
    KeepCode(kept, *code);
  }
}

void KeepAttributeLine(FileScan& s) {
  KeptReferences& kept = s.kept_references;
  if (kept.keeping && kept.closing_joins.empty()) {
    kept.state.header_seen = true;
  }
}

namespace {

// KeepCodeLine() of any line; the lines of its fast path go there as well.
[[gnu::noinline]] void KeepAnyCodeLine(KeptReferences& kept, const Str& cut,
                                       bool holds_quote) {
  if (!kept.keeping || !kept.closing_joins.empty()) return;
  if (holds_quote && kept.state.header_seen && kept.state.in_procedure &&
      KeepQuotedLine(kept, cut)) {
    return;
  }
  if (const Str* code = ReferenceLines(kept).CodeOfCut(cut, holds_quote)) {
    KeepCode(kept, *code);
  }
}

// A line without a quote outside the scan's procedures, past the header:
// it may open one.
[[gnu::noinline]] void KeepLineOutsideProcedures(KeptReferences& kept,
                                                 const Str& cut) {
  ReferenceLines(kept).CodeOfCut(cut, false);
}

}  // namespace

// Most lines are a procedure's lines without a quote: such a line is its
// own text for the scan (CodeOfCut() gives the line; a procedure is opened
// only once the header was seen). An end line closes the procedure (its
// name, kept.state.current, is not used while keeping); any other line,
// where there is room for it, is put in the kept code here, without the
// checks of KeepCode() (room within the capacity is within the bound).
// Both without saving registers, as the way to a line outside procedures;
// every other line goes the general way.
void KeepCodeLine(FileScan& s, const Str& cut, bool holds_quote) {
  KeptReferences& kept = s.kept_references;
  if (!holds_quote && kept.keeping && kept.closing_joins.empty()) {
    if (!kept.state.in_procedure) {
      if (kept.state.header_seen) KeepLineOutsideProcedures(kept, cut);
      return;
    }
    const size_t n = cut.size();
    if (IsEndLine(cut)) {
      kept.state.in_procedure = false;
      return;
    }
    if (kept.size + n + 1 <= kept.capacity) {
      char16_t* const to = kept.code.get() + kept.size;
      to[n] = u'(';
      kept.size += n + 1;
      kept.parts.back().end = kept.size;
      std::memcpy(to, cut.data(), n * sizeof(char16_t));
      return;
    }
  }
  KeepAnyCodeLine(kept, cut, holds_quote);
}

void ScanPrivateProcedureReferences(FileScan& s) {
  if (s.kept_references.keeping) {
    ReferenceScan scan(s.private_procs);
    scan.CountKept(s.kept_references);
    ReportUnused(s);
    return;
  }
  std::unique_ptr<TextReader> reader =
      s.ctx.platform.OpenTextRead(s.session().current_source_file);
  if (!reader) throw AnalysisError(kTextErrorFileNotFound);
  ScanReferences(s, *reader);
  reader.reset();
  ReportUnused(s);
}

}  // namespace zk
