// A quick filter of the names that can stand in a line: the line's
// positions of interest are added with their first one or two characters
// (in 128 buckets), and a name whose start falls in no bucket stands at none
// of those positions, so the line need not be searched for it.
#ifndef ZENKARO_ANALYSIS_START_FILTER_H_
#define ZENKARO_ANALYSIS_START_FILTER_H_

#include <cstdint>

#include "text/text.h"

namespace zk {

class StartFilter {
 public:
  // A position whose character is `first`, followed by `second`.
  void Add(char16_t first, char16_t second) {
    Set(singles_, first);
    Set(pairs_, PairKey(first, second));
  }
  // A position at the end of the line, where only `first` stands.
  void AddLast(char16_t first) { Set(singles_, first); }

  // False when a name starting with `first` (and `second`, when it is two
  // characters long or longer) stands at no position added.
  bool MayStart(char16_t first) const { return Has(singles_, first); }
  bool MayStart(char16_t first, char16_t second) const {
    return Has(pairs_, PairKey(first, second));
  }
  // The same for a name as it is written (not empty).
  bool MayStart(StrView name) const {
    return name.size() == 1 ? MayStart(name[0]) : MayStart(name[0], name[1]);
  }

 private:
  static unsigned PairKey(char16_t first, char16_t second) {
    return static_cast<unsigned>(first) * 31u + second;
  }
  static void Set(uint64_t* bits, unsigned key) {
    bits[(key >> 6) & 1] |= uint64_t{1} << (key & 63);
  }
  static bool Has(const uint64_t* bits, unsigned key) {
    return (bits[(key >> 6) & 1] >> (key & 63)) & 1;
  }

  uint64_t singles_[2] = {0, 0};
  uint64_t pairs_[2] = {0, 0};
};

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_START_FILTER_H_
