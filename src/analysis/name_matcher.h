// Finds which of a fixed set of names occur in a text, as plain substrings
// (exact case, no word boundaries), in time linear in the text's length
// however many names there are (an Aho-Corasick automaton). A few long
// names are found by skipping along the text instead (Wu-Manber).
#ifndef ZENKARO_ANALYSIS_NAME_MATCHER_H_
#define ZENKARO_ANALYSIS_NAME_MATCHER_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/text.h"

namespace zk {

class NameMatcher {
 public:
  // An automaton that finds no name (Build gives it its names).
  NameMatcher() {
    root_ascii_.fill(-1);
    ascii_class_.fill(0);
  }
  // names must not be empty texts; duplicates are allowed (each keeps its
  // own number).
  explicit NameMatcher(const std::vector<Str>& names);

  // Makes the automaton afresh for these names (numbered by their position),
  // in the storage of the last one: building it again and again costs no
  // allocation once the storage is large enough. The names need not outlive
  // the call.
  void Build(const std::vector<StrView>& names);

  // Calls found(k) once for every distinct name number k whose name occurs
  // in text, in no particular order.
  template <typename Found>
  void Scan(StrView text, Found&& found);

  // Whether the last Build made the transition table (the usual case) or,
  // for a set of names too large and varied for it, the edge lists.
  bool has_table() const { return window_ == 0 && table_size_ != 0; }
  // Whether the last Build made the shift table (a few names, none short).
  bool has_shifts() const { return window_ != 0; }

 private:
  struct Node {
    int32_t fail = 0;
    int32_t output = -1;      // nearest node on the fail chain ending a name
    int32_t first_name = -1;  // names ending here: chain through next_name_
    int32_t report = -1;      // this node when it ends a name, else output
    int32_t dense = -1;       // block of dense_ for its ASCII edges, if many
    uint32_t edge_begin = 0, edge_end = 0;  // in edge_chars_/edge_targets_
  };
  // The trie as Build grows it: each node's children in a chain.
  struct TrieNode {
    char16_t c = 0;             // the character of the edge into this node
    int32_t first_child = -1;   // chained through next_sibling
    int32_t next_sibling = -1;  // the parent's next child
  };

  // The transition table: the characters of the names are numbered from 1
  // (their class), every other character is class 0, and the row of a node
  // has an entry per class: (next node * classes_) << 1, plus 1 when a name
  // ends at the next node or on its fail chain. Row 0 is the root's.
  bool CountClasses(const std::vector<StrView>& names);
  uint32_t ClassOf(char16_t c) const;
  uint32_t WideClass(char16_t c) const;
  size_t OrderNames(const std::vector<StrView>& names);
  void BuildTable(const std::vector<StrView>& names, size_t count);
  template <typename Found>
  void ScanTable(StrView text, Found& found);

  // The edge lists: each node's edges sorted by character, the ASCII ones
  // of a node with many edges in a block of dense_ as well.
  void BuildEdges(const std::vector<StrView>& names);
  int32_t Child(int32_t node, char16_t c) const;
  int32_t Step(int32_t node, char16_t c) const;
  int32_t AddChild(int32_t node, char16_t c);
  template <typename Found>
  void ScanEdges(StrView text, Found& found);

  // Whether a name may start with c: the ASCII ones by root_ascii_, any
  // other character when a name starts with one that is not ASCII.
  bool MayStart(char16_t c) const {
    return c < 128 ? root_ascii_[c] >= 0 : wide_start_;
  }
  void FindStarts(const std::vector<StrView>& names);
  const char16_t* SkipToStart(const char16_t* p, const char16_t* end) const;

  // The shift table. Every name's first window_ characters (its window;
  // window_ is at most the length of the shortest name) are its stand-in:
  // a name can occur only where its window does. For each hash of two
  // characters, shift_ tells how far the end of a window at least lies
  // past a place where the text holds such a pair: window_ - 1 when no
  // window holds it, else window_ - 1 - j for the last place j (from 1)
  // where one does. A pair whose shift is 0 ends windows: the names whose
  // window ends in a pair of that hash are chained from shift_bucket_
  // through shift_names_, their characters in shift_chars_ (shift_bucket_
  // holds only the entries of such pairs: no other is read).
  static uint32_t PairHash(char16_t a, char16_t b) {
    return ((static_cast<uint32_t>(a) << 5) ^ b) & (kShiftTable - 1);
  }
  bool BuildShifts(const std::vector<StrView>& names);
  void FillShifts(uint8_t value);
  template <typename Found>
  void ScanShifts(StrView text, Found& found);

  void AddName(int32_t node, size_t k);
  template <typename Found>
  void ReportNames(int32_t node, Found& found);

  std::vector<Node> nodes_;
  // The edge lists.
  std::vector<char16_t> edge_chars_;  // sorted within each node
  std::vector<int32_t> edge_targets_;
  // The root's edges for ASCII (-1: none; with the table, 1: some).
  std::array<int32_t, 128> root_ascii_;
  // Blocks of 128 ASCII edges (-1: none) of the nodes with many edges.
  std::vector<int32_t> dense_;
  // The transition table (size 0 when the edge lists are in use), its
  // storage kept from Build to Build.
  std::unique_ptr<uint32_t[]> table_;
  size_t table_size_ = 0, table_capacity_ = 0;
  uint32_t classes_ = 1;
  std::array<uint32_t, 128> ascii_class_;
  // The classes of the names' other characters: an open-addressed hash
  // (key 0: empty slot), its size a power of two.
  std::vector<std::pair<char16_t, uint32_t>> wide_class_;

  // The characters that start names lie in start_first_ to start_first_ +
  // start_span_ (all from a non-ASCII one on when wide_start_).
  uint16_t start_first_ = 0xFFFF, start_span_ = 0;
  bool wide_start_ = false;

  static constexpr size_t kShiftTable = 4096;
  size_t window_ = 0;                        // 0: the shift table is not in use
  std::unique_ptr<uint8_t[]> shift_;         // kShiftTable entries
  std::unique_ptr<int32_t[]> shift_bucket_;  // kShiftTable entries
  // Per name number: the next name of its bucket (-1: none), its first
  // character, and where it lies in shift_chars_ (the names one after the
  // other).
  struct ShiftName {
    int32_t next = -1;
    char16_t first = 0;
    uint32_t begin = 0, end = 0;
  };
  std::vector<ShiftName> shift_names_;
  Str shift_chars_;

  std::vector<int32_t> next_name_;  // per name number
  std::vector<uint32_t> seen_;      // per name number: scan stamp
  uint32_t stamp_ = 0;
  // Build's working storage, kept for the next Build.
  std::vector<TrieNode> trie_;
  std::vector<int32_t> queue_;
  std::vector<std::pair<char16_t, int32_t>> edges_;
  std::vector<size_t> order_;   // the names' numbers in sorted order
  std::vector<size_t> shared_;  // per name in that order: see BuildTable
  size_t longest_ = 0;          // the longest name's length (OrderNames)
  std::vector<int32_t> path_;   // the nodes of the last name's path
};

inline uint32_t NameMatcher::WideClass(char16_t c) const {
  if (wide_class_.empty()) return 0;
  const size_t mask = wide_class_.size() - 1;
  for (size_t i = (c * 0x9E37u >> 4) & mask;; i = (i + 1) & mask) {
    if (wide_class_[i].first == c) return wide_class_[i].second;
    if (wide_class_[i].first == 0) return 0;
  }
}

inline uint32_t NameMatcher::ClassOf(char16_t c) const {
  return c < 128 ? ascii_class_[c] : WideClass(c);
}

inline int32_t NameMatcher::Child(int32_t node, char16_t c) const {
  if (node == 0 && c < 128) return root_ascii_[c];
  const Node& n = nodes_[node];
  if (n.dense >= 0 && c < 128) return dense_[n.dense * 128 + c];
  if (n.edge_end - n.edge_begin == 1) {  // the common case inside a name
    return edge_chars_[n.edge_begin] == c ? edge_targets_[n.edge_begin] : -1;
  }
  auto begin = edge_chars_.begin() + n.edge_begin;
  auto end = edge_chars_.begin() + n.edge_end;
  auto it = std::lower_bound(begin, end, c);
  if (it == end || *it != c) return -1;
  return edge_targets_[it - edge_chars_.begin()];
}

inline int32_t NameMatcher::Step(int32_t node, char16_t c) const {
  for (;;) {
    int32_t next = Child(node, c);
    if (next >= 0) return next;
    if (node == 0) return 0;
    node = nodes_[node].fail;
  }
}

// The first character from p on that MayStart() a name, or end. Eight at a
// time, those outside the range of the starting characters are passed over
// together.
inline const char16_t* NameMatcher::SkipToStart(const char16_t* p,
                                                const char16_t* end) const {
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi16(static_cast<short>(start_first_));
  const __m128i span = _mm_set1_epi16(static_cast<short>(start_span_));
  const __m128i zero = _mm_setzero_si128();
  for (; end - p >= 8; p += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // A unit lies in the range when (unit - first) mod 2^16 <= span, that
    // is when the saturated difference with span is 0.
    const __m128i outside = _mm_subs_epu16(_mm_sub_epi16(units, first), span);
    // Two bits per unit.
    uint32_t in = static_cast<uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi16(outside, zero)));
    while (in != 0) {
      const char16_t* at = p + __builtin_ctz(in) / 2;
      if (MayStart(*at)) return at;
      in &= in - 1;
      in &= in - 1;
    }
  }
#endif
  while (p < end && !MayStart(*p)) ++p;
  return p;
}

template <typename Found>
void NameMatcher::ReportNames(int32_t node, Found& found) {
  for (int32_t hit = nodes_[node].report; hit > 0; hit = nodes_[hit].output) {
    for (int32_t k = nodes_[hit].first_name; k >= 0; k = next_name_[k]) {
      if (seen_[k] == stamp_) continue;
      seen_[k] = stamp_;
      found(static_cast<size_t>(k));
    }
  }
}

template <typename Found>
void NameMatcher::Scan(StrView text, Found&& found) {
  if (window_ == 0 && nodes_.empty()) return;  // never built: no names
  if (++stamp_ == 0) {  // the stamps wrapped: start them again
    std::fill(seen_.begin(), seen_.end(), 0);
    stamp_ = 1;
  }
  if (window_ != 0) {
    ScanShifts(text, found);
  } else if (table_size_ != 0) {
    ScanTable(text, found);
  } else {
    ScanEdges(text, found);
  }
}

template <typename Found>
void NameMatcher::ScanTable(StrView text, Found& found) {
  const uint32_t* const table = table_.get();
  const char16_t* p = text.data();
  const char16_t* const end = p + text.size();
  if (p == end) return;
  // A character of no name (class 0) leads every node back to the root.
  // When the text ends in one (the kept code of the reference scan ends
  // each line with "("), a walk from the root is back there by the end of
  // the text at the latest: within a walk the end need not be looked for.
  if (ClassOf(end[-1]) == 0) {
    for (;;) {
      p = SkipToStart(p, end);
      if (p == end) return;
      uint32_t entry = table[ClassOf(*p++)];
      while (entry != 0) {
        if (entry & 1) {
          ReportNames(static_cast<int32_t>((entry >> 1) / classes_), found);
        }
        entry = table[(entry >> 1) + ClassOf(*p++)];
      }
    }
  }
  uint32_t entry = 0;  // the root's row, no name ending
  while (p < end) {
    if (entry == 0) {
      // Most characters of a line start no name: pass over them at the
      // root.
      p = SkipToStart(p, end);
      if (p == end) break;
    }
    entry = table[(entry >> 1) + ClassOf(*p)];
    ++p;
    if (entry & 1) {
      ReportNames(static_cast<int32_t>((entry >> 1) / classes_), found);
    }
  }
}

// The place pos of the text stands for the end of a window: while the pair
// ending there shows that no window ends within the next shift places,
// those are passed over; at a pair that can end one, the names of its
// bucket are compared with the text from the window's start.
template <typename Found>
void NameMatcher::ScanShifts(StrView text, Found& found) {
  const size_t n = text.size();
  const size_t window = window_;
  if (n < window) return;
  const char16_t* const t = text.data();
  const uint8_t* const shift = shift_.get();
  const char16_t* const chars = shift_chars_.data();
  for (size_t pos = window - 1; pos < n;) {
    const uint32_t h = PairHash(t[pos - 1], t[pos]);
    if (shift[h] != 0) {
      pos += shift[h];
      continue;
    }
    const size_t start = pos + 1 - window;
    for (int32_t k = shift_bucket_[h]; k >= 0; k = shift_names_[k].next) {
      const ShiftName& name = shift_names_[k];
      if (t[start] != name.first || seen_[k] == stamp_) continue;
      const size_t length = name.end - name.begin;
      if (length > n - start || std::memcmp(t + start, chars + name.begin,
                                            length * sizeof(char16_t)) != 0) {
        continue;
      }
      seen_[k] = stamp_;
      found(static_cast<size_t>(k));
    }
    ++pos;
  }
}

template <typename Found>
void NameMatcher::ScanEdges(StrView text, Found& found) {
  int32_t node = 0;
  const char16_t* p = text.data();
  const char16_t* const end = p + text.size();
  while (p < end) {
    if (node == 0) {
      // As in ScanTable.
      p = SkipToStart(p, end);
      if (p == end) break;
      node = *p < 128 ? root_ascii_[*p] : Step(0, *p);
    } else {
      node = Step(node, *p);
    }
    ++p;
    ReportNames(node, found);
  }
}

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_NAME_MATCHER_H_
