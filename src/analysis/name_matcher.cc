#include "analysis/name_matcher.h"

#include <algorithm>
#include <utility>

namespace zk {
namespace {

// A node with this many edges or more gets a table of its ASCII edges.
constexpr size_t kDenseEdges = 4;

}  // namespace

NameMatcher::NameMatcher(const std::vector<Str>& names)
    : next_name_(names.size(), -1), seen_(names.size(), 0) {
  root_ascii_.fill(-1);
  Build(names);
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
    Node& n = nodes_[node];
    n.edge_begin = static_cast<uint32_t>(edge_chars_.size());
    if (node > 0 && out.size() >= kDenseEdges) {
      n.dense = static_cast<int32_t>(dense_.size() / 128);
      dense_.resize(dense_.size() + 128, -1);
    }
    for (const auto& e : out) {
      edge_chars_.push_back(e.first);
      edge_targets_.push_back(e.second);
      if (e.first >= 128) continue;
      if (node == 0) root_ascii_[e.first] = e.second;
      if (n.dense >= 0) dense_[n.dense * 128 + e.first] = e.second;
    }
    n.edge_end = static_cast<uint32_t>(edge_chars_.size());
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
  for (size_t node = 1; node < nodes_.size(); ++node) {
    Node& n = nodes_[node];
    n.report = n.first_name >= 0 ? static_cast<int32_t>(node) : n.output;
  }
}

}  // namespace zk
