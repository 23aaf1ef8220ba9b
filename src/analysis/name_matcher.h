// Finds which of a fixed set of names occur in a text, as plain substrings
// (exact case, no word boundaries), in time linear in the text's length
// however many names there are (an Aho-Corasick automaton).
#ifndef ZENKARO_ANALYSIS_NAME_MATCHER_H_
#define ZENKARO_ANALYSIS_NAME_MATCHER_H_

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "text/text.h"

namespace zk {

class NameMatcher {
 public:
  // An automaton that finds no name (Build gives it its names).
  NameMatcher() { root_ascii_.fill(-1); }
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

  int32_t Child(int32_t node, char16_t c) const;
  int32_t Step(int32_t node, char16_t c) const;
  int32_t AddChild(int32_t node, char16_t c);

  std::vector<Node> nodes_;
  std::vector<char16_t> edge_chars_;  // sorted within each node
  std::vector<int32_t> edge_targets_;
  std::array<int32_t, 128> root_ascii_;  // root's edges for ASCII, -1: none
  // Blocks of 128 ASCII edges (-1: none) of the nodes with many edges.
  std::vector<int32_t> dense_;
  std::vector<int32_t> next_name_;  // per name number
  std::vector<uint32_t> seen_;      // per name number: scan stamp
  uint32_t stamp_ = 0;
  // Build's working storage, kept for the next Build.
  std::vector<TrieNode> trie_;
  std::vector<int32_t> queue_;
  std::vector<std::pair<char16_t, int32_t>> edges_;
};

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

template <typename Found>
void NameMatcher::Scan(StrView text, Found&& found) {
  if (nodes_.empty()) return;  // never built: no names
  if (++stamp_ == 0) {         // the stamps wrapped: start them again
    std::fill(seen_.begin(), seen_.end(), 0);
    stamp_ = 1;
  }
  int32_t node = 0;
  const char16_t* p = text.data();
  const char16_t* const end = p + text.size();
  while (p < end) {
    if (node == 0) {
      // Most characters of a line start no name: pass over them at the
      // root in a tight loop.
      while (p < end && *p < 128 && root_ascii_[*p] < 0) ++p;
      if (p == end) break;
      node = *p < 128 ? root_ascii_[*p] : Step(0, *p);
    } else {
      node = Step(node, *p);
    }
    ++p;
    for (int32_t hit = nodes_[node].report; hit > 0; hit = nodes_[hit].output) {
      for (int32_t k = nodes_[hit].first_name; k >= 0; k = next_name_[k]) {
        if (seen_[k] == stamp_) continue;
        seen_[k] = stamp_;
        found(static_cast<size_t>(k));
      }
    }
  }
}

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_NAME_MATCHER_H_
