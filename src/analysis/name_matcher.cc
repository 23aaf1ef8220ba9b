#include "analysis/name_matcher.h"

#include <algorithm>
#include <utility>

namespace zk {
namespace {

// A node with this many edges or more gets a table of its ASCII edges.
constexpr size_t kDenseEdges = 4;

// The largest transition table made (entries of 4 bytes: 4 MB); beyond it
// the names get the edge lists. Some hundred procedure names of a module
// take some ten thousand entries.
constexpr size_t kTableEntries = size_t{1} << 20;

// The shift table is made for names of at least kShortestWindow characters
// whose windows hold at most kShiftPairs pairs (a quarter of the table, so
// that most pairs of a text skip far): some dozens of procedure names of a
// module. Windows are at most kLongestWindow characters (the shifts fit a
// byte).
constexpr size_t kShortestWindow = 4;
constexpr size_t kLongestWindow = 32;
constexpr size_t kShiftPairs = 1024;

}  // namespace

NameMatcher::NameMatcher(const std::vector<Str>& names) : NameMatcher() {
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

void NameMatcher::AddName(int32_t node, size_t k) {
  next_name_[k] = nodes_[node].first_name;
  nodes_[node].first_name = static_cast<int32_t>(k);
}

void NameMatcher::Build(const std::vector<StrView>& names) {
  size_t characters = 0;
  for (StrView name : names) characters += name.size();
  next_name_.assign(names.size(), -1);
  seen_.assign(names.size(), 0);
  stamp_ = 0;
  root_ascii_.fill(-1);
  table_size_ = 0;
  if (BuildShifts(names)) return;
  // At most one node per character and the root; when that bound is over
  // the table's size, the names' trie is counted (names that start alike
  // share nodes: many procedure names of one module fit all the same).
  bool table = CountClasses(names);
  size_t nodes = 0;
  if (table) {
    const bool bound_fits = (characters + 1) * classes_ <= kTableEntries;
    nodes = OrderNames(names);
    table = bound_fits || nodes * classes_ <= kTableEntries;
  }
  if (table) {
    BuildTable(names, nodes);
  } else {
    BuildEdges(names);
  }
  FindStarts(names);
}

// Every entry of shift_ set to value, sixteen at a time.
void NameMatcher::FillShifts(uint8_t value) {
#if defined(__SSE2__)
  const __m128i values = _mm_set1_epi8(static_cast<char>(value));
  for (size_t i = 0; i < kShiftTable; i += 16) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(shift_.get() + i), values);
  }
#else
  std::fill(shift_.get(), shift_.get() + kShiftTable, value);
#endif
}

bool NameMatcher::BuildShifts(const std::vector<StrView>& names) {
  window_ = 0;
  if (names.empty()) return false;
  size_t shortest = names[0].size(), characters = 0;
  for (StrView name : names) {
    shortest = std::min(shortest, name.size());
    characters += name.size();
  }
  if (shortest < kShortestWindow) return false;
  const size_t window = std::min(shortest, kLongestWindow);
  if (names.size() * (window - 1) > kShiftPairs) return false;
  if (!shift_) {
    shift_.reset(new uint8_t[kShiftTable]);
    shift_bucket_.reset(new int32_t[kShiftTable]);
  }
  FillShifts(static_cast<uint8_t>(window - 1));
  for (StrView name : names) {
    shift_bucket_[PairHash(name[window - 2], name[window - 1])] = -1;
  }
  shift_names_.resize(names.size());
  shift_chars_.clear();
  shift_chars_.reserve(characters);
  for (size_t k = 0; k < names.size(); ++k) {
    const StrView name = names[k];
    ShiftName& entry = shift_names_[k];
    entry.first = name[0];
    entry.begin = static_cast<uint32_t>(shift_chars_.size());
    shift_chars_.append(name);
    entry.end = static_cast<uint32_t>(shift_chars_.size());
    for (size_t j = 1; j < window; ++j) {
      const uint32_t h = PairHash(name[j - 1], name[j]);
      shift_[h] = std::min(shift_[h], static_cast<uint8_t>(window - 1 - j));
    }
    const uint32_t end = PairHash(name[window - 2], name[window - 1]);
    entry.next = shift_bucket_[end];
    shift_bucket_[end] = static_cast<int32_t>(k);
  }
  window_ = window;
  return true;
}

void NameMatcher::FindStarts(const std::vector<StrView>& names) {
  char16_t lowest = 0xFFFF, highest = 0;
  wide_start_ = false;
  for (StrView name : names) {
    const char16_t c = name[0];
    if (c >= 128) wide_start_ = true;
    lowest = std::min(lowest, c);
    highest = std::max(highest, c);
  }
  if (wide_start_) highest = 0xFFFF;
  if (lowest > highest) {  // no names: a range that MayStart() nothing of
    start_first_ = 0xFFFF;
    start_span_ = 0;
    return;
  }
  start_first_ = lowest;
  start_span_ = static_cast<uint16_t>(highest - lowest);
}

// Numbers the distinct characters of the names from 1, in the order they
// come. Returns false when they are too many for a table at all.
bool NameMatcher::CountClasses(const std::vector<StrView>& names) {
  ascii_class_.fill(0);
  classes_ = 1;
  size_t wide = 0;
  for (StrView name : names) {
    for (char16_t c : name) {
      if (c < 128) {
        if (ascii_class_[c] == 0) ascii_class_[c] = classes_++;
      } else {
        ++wide;
      }
    }
  }
  wide_class_.clear();
  if (wide == 0) return true;
  if (wide > kTableEntries) return false;
  size_t size = 8;
  while (size < wide * 2) size *= 2;
  wide_class_.assign(size, {0, 0});
  const size_t mask = size - 1;
  for (StrView name : names) {
    for (char16_t c : name) {
      if (c < 128) continue;
      size_t i = (c * 0x9E37u >> 4) & mask;
      while (wide_class_[i].first != 0 && wide_class_[i].first != c) {
        i = (i + 1) & mask;
      }
      if (wide_class_[i].first == 0) wide_class_[i] = {c, classes_++};
    }
  }
  return true;
}

// The trie from the names in sorted order (each name shares its path with
// the one before for as long as they agree, and goes on in new nodes), then
// breadth first each node's row: its fail node's row (made already, the
// fail node being shallower) with its own edges over it.
// Sorts the names' numbers into order_, sets shared_ and longest_, and
// returns the number of nodes of their trie (the root included).
size_t NameMatcher::OrderNames(const std::vector<StrView>& names) {
  order_.resize(names.size());
  for (size_t k = 0; k < names.size(); ++k) order_[k] = k;
  const auto by_name = [&](size_t a, size_t b) { return names[a] < names[b]; };
  if (!std::is_sorted(order_.begin(), order_.end(), by_name)) {
    std::sort(order_.begin(), order_.end(), by_name);
  }
  // How many characters each name shares with the one before it: its path
  // goes on from there in new nodes.
  shared_.resize(names.size());
  size_t count = 1, longest = 0;
  StrView last;
  for (size_t i = 0; i < order_.size(); ++i) {
    const StrView name = names[order_[i]];
    const size_t most = std::min(last.size(), name.size());
    size_t shared = 0;
    while (shared < most && last[shared] == name[shared]) ++shared;
    shared_[i] = shared;
    count += name.size() - shared;
    longest = std::max(longest, name.size());
    last = name;
  }
  longest_ = longest;
  return count;
}

// The transition table over the names that OrderNames put in order, whose
// trie has `count` nodes.
void NameMatcher::BuildTable(const std::vector<StrView>& names, size_t count) {
  const size_t longest = longest_;
  nodes_.assign(count, Node());
  trie_.assign(count, TrieNode());
  path_.resize(longest + 1);
  path_[0] = 0;
  int32_t made = 1;
  for (size_t i = 0; i < order_.size(); ++i) {
    const StrView name = names[order_[i]];
    for (size_t d = shared_[i]; d < name.size(); ++d) {
      TrieNode& parent = trie_[path_[d]];
      TrieNode& child = trie_[made];
      child.c = name[d];
      child.next_sibling = parent.first_child;
      parent.first_child = made;
      path_[d + 1] = made++;
    }
    AddName(path_[name.size()], order_[i]);
  }
  const size_t width = classes_;
  const size_t size = nodes_.size() * width;
  if (size > table_capacity_) {
    table_.reset(new uint32_t[size]);
    table_capacity_ = size;
  }
  table_size_ = size;
  uint32_t* const table = table_.get();
  std::fill(table, table + width, 0);
  queue_.resize(count);
  queue_[0] = 0;
  size_t queued = 1;
  for (size_t head = 0; head < queued; ++head) {
    const int32_t u = queue_[head];
    uint32_t* const row = table + u * width;
    const uint32_t* const fail_row = table + nodes_[u].fail * width;
    if (u > 0) std::copy(fail_row, fail_row + width, row);
    for (int32_t v = trie_[u].first_child; v >= 0; v = trie_[v].next_sibling) {
      const uint32_t c = ClassOf(trie_[v].c);
      Node& n = nodes_[v];
      n.fail = u > 0 ? static_cast<int32_t>((fail_row[c] >> 1) / width) : 0;
      const Node& fail = nodes_[n.fail];
      n.output = fail.first_name >= 0 ? n.fail : fail.output;
      n.report = n.first_name >= 0 ? v : n.output;
      row[c] = static_cast<uint32_t>(v * width) << 1 |
               static_cast<uint32_t>(n.report > 0);
      queue_[queued++] = v;
    }
  }
  for (char16_t c = 0; c < 128; ++c) {
    if (table[ascii_class_[c]] != 0) root_ascii_[c] = 1;
  }
}

void NameMatcher::BuildEdges(const std::vector<StrView>& names) {
  size_t characters = 0;
  for (StrView name : names) characters += name.size();
  nodes_.clear();
  nodes_.reserve(characters + 1);
  nodes_.emplace_back();
  trie_.clear();
  trie_.reserve(characters + 1);
  trie_.emplace_back();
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
    AddName(node, k);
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
