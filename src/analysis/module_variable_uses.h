// The cross-reference pass of the module-level variables from the words that
// the first pass kept of each member (KeptWords), instead of reading the
// members again.
#ifndef ZENKARO_ANALYSIS_MODULE_VARIABLE_USES_H_
#define ZENKARO_ANALYSIS_MODULE_VARIABLE_USES_H_

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "model/state.h"

namespace zk {

class CandidateIndex;
class KeptWords;

// Whether the session's kept words serve the cross-reference pass of a
// project of `members` members: they were kept for every member, and every
// live name is a plain word that no literal's placeholder can make and that
// starts from "A" on (CandidateIndex::StartsBelowKeptWords).
bool CanMarkKeptWords(CheckSession& session, size_t members);

// Flags what the procedure lines of member `member` (whose path is the
// session's current_source_file) would flag in the cross-reference pass.
void MarkKeptWords(CheckSession& session, size_t member);

// MarkKeptWords in two steps, so that several threads can look members up
// at once: FindKeptWordUses looks the words of member `member` (of file id
// `file`) up in the index as it stands, without changing it, and adds what
// they would flag to `uses`; MarkKeptWordUses then flags it. Marks are only
// ever set, so over any members, in any order and split among any number
// of KeptWordUses, the two flag what MarkKeptWords of those members does.
class KeptWordUses {
 public:
  // A word of a member of file `file` names word slot `slot`, and
  // CandidateIndex::MarkUsed(slot, file) would flag something. Two such
  // uses of a slot from different files flag all its entries (those of one
  // file differ from one of the two files): later ones are not kept.
  void Add(int slot, uint32_t file);
  const std::vector<std::pair<int, uint32_t>>& uses() const { return uses_; }

 private:
  std::vector<uint32_t> first_file_;  // per slot: of its first use, + 1
  std::vector<bool> both_;            // per slot: used from two files
  std::vector<std::pair<int, uint32_t>> uses_;
};
void FindKeptWordUses(const CandidateIndex& index, const KeptWords& kept,
                      size_t member, uint32_t file, KeptWordUses* uses);
void MarkKeptWordUses(CandidateIndex& index, const KeptWordUses& uses);

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_MODULE_VARIABLE_USES_H_
