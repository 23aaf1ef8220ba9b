#include "analysis/name_matcher.h"

#include <algorithm>
#include <utility>

namespace zk {

NameMatcher::NameMatcher(const std::vector<Str>& names)
    : next_name_(names.size(), -1), seen_(names.size(), 0) {
  root_ascii_.fill(-1);
  Build(names);
}

int32_t NameMatcher::Child(int32_t node, char16_t c) const {
  if (node == 0 && c < 128) return root_ascii_[c];
  const Node& n = nodes_[node];
  auto begin = edge_chars_.begin() + n.edge_begin;
  auto end = edge_chars_.begin() + n.edge_end;
  auto it = std::lower_bound(begin, end, c);
  if (it == end || *it != c) return -1;
  return edge_targets_[it - edge_chars_.begin()];
}

int32_t NameMatcher::Step(int32_t node, char16_t c) const {
  for (;;) {
    int32_t next = Child(node, c);
    if (next >= 0) return next;
    if (node == 0) return 0;
    node = nodes_[node].fail;
  }
}

void NameMatcher::Build(const std::vector<Str>& names) {
  // The trie, with each node's edges gathered first.
  std::vector<std::vector<std::pair<char16_t, int32_t>>> edges(1);
  nodes_.emplace_back();
  for (size_t k = 0; k < names.size(); ++k) {
    int32_t node = 0;
    for (char16_t c : names[k]) {
      auto& out = edges[node];
      auto it = std::find_if(out.begin(), out.end(),
                             [c](const auto& e) { return e.first == c; });
      if (it != out.end()) {
        node = it->second;
        continue;
      }
      int32_t child = static_cast<int32_t>(nodes_.size());
      nodes_.emplace_back();
      edges.emplace_back();
      edges[node].emplace_back(c, child);
      node = child;
    }
    next_name_[k] = nodes_[node].first_name;
    nodes_[node].first_name = static_cast<int32_t>(k);
  }
  for (size_t node = 0; node < edges.size(); ++node) {
    auto& out = edges[node];
    std::sort(out.begin(), out.end());
    nodes_[node].edge_begin = static_cast<uint32_t>(edge_chars_.size());
    for (const auto& e : out) {
      edge_chars_.push_back(e.first);
      edge_targets_.push_back(e.second);
      if (node == 0 && e.first < 128) root_ascii_[e.first] = e.second;
    }
    nodes_[node].edge_end = static_cast<uint32_t>(edge_chars_.size());
  }
  // Fail and output links, breadth first (a node's fail target is shallower).
  std::vector<int32_t> queue;
  for (const auto& e : edges[0]) queue.push_back(e.second);
  for (size_t head = 0; head < queue.size(); ++head) {
    int32_t u = queue[head];
    for (const auto& e : edges[u]) {
      int32_t v = e.second;
      int32_t f = nodes_[u].fail;
      int32_t target = Step(f, e.first);
      nodes_[v].fail = target == v ? 0 : target;
      const Node& fail = nodes_[nodes_[v].fail];
      nodes_[v].output = fail.first_name >= 0 ? nodes_[v].fail : fail.output;
      queue.push_back(v);
    }
  }
}

}  // namespace zk
