// The list of the current procedure's locals and arguments, with the use
// count and the declaring line of each.
#ifndef ZENKARO_ANALYSIS_LOCAL_LIST_H_
#define ZENKARO_ANALYSIS_LOCAL_LIST_H_

#include <cstddef>
#include <initializer_list>
#include <vector>

#include "text/text.h"

namespace zk {

struct LocalEntry {
  Str name;
  int use_count = 0;
  int line = 0;  // line counter of the declaring line
};

// A list of LocalEntry that keeps its entries when it is emptied: each
// procedure enters its names into the entries of the procedures before it,
// so that a name costs a copy of its characters into storage it has, and
// emptying the list destroys nothing. (A procedure has a few names; a file
// has thousands of procedures.)
class LocalList {
 public:
  LocalList() = default;
  LocalList(std::initializer_list<LocalEntry> entries) { *this = entries; }
  LocalList& operator=(std::initializer_list<LocalEntry> entries) {
    clear();
    for (const LocalEntry& entry : entries) push_back(entry);
    return *this;
  }

  // Enters a name with no use yet.
  void Add(StrView name, int line) {
    if (size_ == entries_.size()) {
      entries_.push_back(LocalEntry{Str(name), 0, line});
    } else {
      LocalEntry& entry = entries_[size_];
      entry.name.clear();
      entry.name.append(name.data(), name.size());
      entry.use_count = 0;
      entry.line = line;
    }
    ++size_;
  }
  void push_back(const LocalEntry& entry) {
    // (entry may be one of the list's own, which growing would move)
    const int use_count = entry.use_count;
    if (size_ == entries_.size()) {
      entries_.push_back(entry);
      ++size_;
    } else {
      Add(entry.name, entry.line);
    }
    back().use_count = use_count;
  }
  // Empties the list; the entries' storage stays for the next names, but
  // for that of names longer than kKeptCapacity.
  void clear() {
    for (size_t k = 0; k < size_; ++k) {
      Str& name = entries_[k].name;
      if (name.capacity() > kKeptCapacity) Str().swap(name);
    }
    size_ = 0;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  LocalEntry& operator[](size_t k) { return entries_[k]; }
  const LocalEntry& operator[](size_t k) const { return entries_[k]; }
  LocalEntry& back() { return entries_[size_ - 1]; }
  const LocalEntry& back() const { return entries_[size_ - 1]; }
  LocalEntry* begin() { return entries_.data(); }
  LocalEntry* end() { return entries_.data() + size_; }
  const LocalEntry* begin() const { return entries_.data(); }
  const LocalEntry* end() const { return entries_.data() + size_; }

  static constexpr size_t kKeptCapacity = 256;

 private:
  // entries_[0, size_) are the list; the others keep their names' storage.
  std::vector<LocalEntry> entries_;
  size_t size_ = 0;
};

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_LOCAL_LIST_H_
