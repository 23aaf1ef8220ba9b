#include "analysis/name_matcher.h"

#include <algorithm>
#include <utility>

namespace zk {
namespace {

// A node with this many edges or more gets a table of its ASCII edges.
constexpr size_t kDenseEdges = 4;

}  // namespace

NameMatcher::NameMatcher(const std::vector<Str>& names) {
  root_ascii_.fill(-1);
  Build(std::vector<StrView>(names.begin(), names.end()));
}

int32_t NameMatcher::AddChild(int32_t node, char16_t c) {
  const int32_t child = static_cast<int32_t>(trie_.size());
  TrieNode added;
  added.c = c;
  added.next_sibling = trie_[node].first_child;
  trie_.push_back(added);
  trie_[node].first_child = child;
  nodes_.emplace_back();
  return child;
}

void NameMatcher::Build(const std::vector<StrView>& names) {
  size_t characters = 0;
  for (StrView name : names) characters += name.size();
  nodes_.clear();
  nodes_.reserve(characters + 1);
  nodes_.emplace_back();
  trie_.clear();
  trie_.reserve(characters + 1);
  trie_.emplace_back();
  next_name_.assign(names.size(), -1);
  seen_.assign(names.size(), 0);
  stamp_ = 0;
  root_ascii_.fill(-1);
  // The trie: node numbers in the order the nodes are made, each node's
  // children chained (the root's ASCII ones in root_ascii_ as well).
  for (size_t k = 0; k < names.size(); ++k) {
    int32_t node = 0;
    for (char16_t c : names[k]) {
      int32_t next = -1;
      if (node == 0 && c < 128) {
        next = root_ascii_[c];
      } else {
        for (int32_t i = trie_[node].first_child; i >= 0;
             i = trie_[i].next_sibling) {
          if (trie_[i].c == c) {
            next = i;
            break;
          }
        }
      }
      if (next < 0) {
        next = AddChild(node, c);
        if (node == 0 && c < 128) root_ascii_[c] = next;
      }
      node = next;
    }
    next_name_[k] = nodes_[node].first_name;
    nodes_[node].first_name = static_cast<int32_t>(k);
  }
  // Breadth first: a node's edges are laid out (sorted, and in a dense
  // block when many) before its children's fail links are found, and
  // those lead to shallower nodes only, whose edges are laid out already.
  // Room at once: an edge for every node but the root, a node's edges for
  // at most one name each.
  edge_chars_.clear();
  edge_chars_.reserve(nodes_.size() - 1);
  edge_targets_.clear();
  edge_targets_.reserve(nodes_.size() - 1);
  dense_.clear();
  edges_.reserve(names.size());
  queue_.clear();
  queue_.reserve(nodes_.size());
  queue_.push_back(0);
  for (size_t head = 0; head < queue_.size(); ++head) {
    const int32_t u = queue_[head];
    Node& n = nodes_[u];
    n.edge_begin = static_cast<uint32_t>(edge_chars_.size());
    if (trie_[u].first_child < 0) {  // a leaf: the end of a name
      n.edge_end = n.edge_begin;
      continue;
    }
    edges_.clear();
    for (int32_t i = trie_[u].first_child; i >= 0; i = trie_[i].next_sibling) {
      edges_.emplace_back(trie_[i].c, i);
    }
    if (edges_.size() > 1) std::sort(edges_.begin(), edges_.end());
    if (u > 0 && edges_.size() >= kDenseEdges) {
      n.dense = static_cast<int32_t>(dense_.size() / 128);
      dense_.resize(dense_.size() + 128, -1);
    }
    for (const auto& e : edges_) {
      edge_chars_.push_back(e.first);
      edge_targets_.push_back(e.second);
      if (e.first < 128 && n.dense >= 0) {
        dense_[n.dense * 128 + e.first] = e.second;
      }
    }
    n.edge_end = static_cast<uint32_t>(edge_chars_.size());
    for (const auto& e : edges_) {
      const int32_t v = e.second;
      if (u > 0) {
        const int32_t target = Step(nodes_[u].fail, e.first);
        nodes_[v].fail = target == v ? 0 : target;
      }
      const Node& fail = nodes_[nodes_[v].fail];
      nodes_[v].output = fail.first_name >= 0 ? nodes_[v].fail : fail.output;
      queue_.push_back(v);
    }
  }
  for (size_t node = 1; node < nodes_.size(); ++node) {
    Node& n = nodes_[node];
    n.report = n.first_name >= 0 ? static_cast<int32_t>(node) : n.output;
  }
}

}  // namespace zk
