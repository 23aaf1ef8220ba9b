// An index beside the two candidate lists of the CheckSession (module-level
// variables not yet seen used), so that a procedure line costs about its
// length however many variables the project declares.
//
// The lists stay the data of record: between two files they hold exactly the
// entries still alive, in declaration order, and the project reader reads
// them as they are. While a file is scanned, an entry found used is only
// flagged; Flush (run when the file's scan ends) removes the flagged entries
// in one sweep. When the lists were changed behind the index's back (the
// project reader empties them per project) the index rebuilds itself.
#ifndef ZENKARO_ANALYSIS_CANDIDATE_INDEX_H_
#define ZENKARO_ANALYSIS_CANDIDATE_INDEX_H_

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "run/state.h"

namespace zk {

class CandidateIndex {
 public:
  enum ListId { kModuleList = 0, kPublicList = 1 };

  // The index of the session, created on first use and brought in step with
  // its lists.
  static CandidateIndex& Of(CheckSession& session);
  // Removes the flagged entries from the session's lists (no-op when there
  // is no index or nothing is flagged). Never throws.
  static void Flush(CheckSession& session) noexcept;

  // Appends entry to the list and indexes it.
  void Append(CheckSession& session, ListId list, Str entry);

  // Entries of either list not yet flagged.
  size_t live() const { return live_[0] + live_[1]; }

  // Id of the file path, as the entries' file part is compared with the
  // path of the file being scanned (exact text).
  uint32_t FileId(const Str& path);

  // The names of the live entries that are plain words: not empty and free
  // of the word boundary characters. Whether one of them is `word`.
  // `hash` is HashWord(word).
  int FindWord(StrView word, uint64_t hash) const;
  bool MayBeWordLength(size_t n) const {
    return (length_mask_ >> (n < 63 ? n : 63)) & 1;
  }
  // Flags every live entry of the module list named by word slot `slot`,
  // and every live entry of the public list whose file differs from
  // `file_id`.
  void MarkUsed(int slot, uint32_t file_id);
  // Whether MarkUsed(slot, file_id) would flag anything.
  bool HasRemovable(int slot, uint32_t file_id) const;

  // Live entries whose name is not a plain word (empty, or holding a
  // boundary character): tested with the literal rule.
  struct OddEntry {
    Str name;
    uint32_t id;
    uint32_t file;
    ListId list;
  };
  const std::vector<OddEntry>& odd_entries() const { return odd_; }
  // Flags odd entry i (its position in odd_entries()); the later ones move
  // up by one.
  void MarkOddUsed(size_t i);

  // FNV-1a over the characters; HashStep lets a caller hash a word while
  // it reads it.
  static constexpr uint64_t kHashBasis = 1469598103934665603ull;
  static uint64_t HashStep(uint64_t hash, char16_t c) {
    return (hash ^ c) * 1099511628211ull;
  }
  static uint64_t HashWord(StrView word);
  static bool IsPlainWord(StrView name);

 private:
  struct ListState {
    std::vector<uint32_t> ids;  // parallel to the list, ascending
    std::vector<uint8_t> dead;  // parallel to the list
    size_t dead_count = 0;
    uint32_t next_id = 0;
    Str last_entry;  // copy of the list's last entry, to notice changes
  };
  struct WordSlot {
    uint32_t name_offset, name_length;  // in names_
    uint64_t hash;
    int32_t module_head = -1, public_head = -1;  // chains in items_
  };
  struct Item {
    uint32_t id;
    uint32_t file;
    int32_t next;
  };

  bool InStep(const CheckSession& session) const;
  void Rebuild(CheckSession& session);
  void Index(ListId list, const Str& entry, uint32_t id);
  int InsertWord(StrView word, uint64_t hash);
  void Grow();
  void FlagDead(ListId list, uint32_t id);
  void Compact(std::vector<Str>& entries, ListState& state) noexcept;
  StrView SlotName(const WordSlot& slot) const {
    return StrView(names_).substr(slot.name_offset, slot.name_length);
  }

  ListState lists_[2];
  size_t live_[2] = {0, 0};
  std::vector<WordSlot> slots_;
  std::vector<int32_t> table_;  // open addressing: slot index or -1
  std::vector<Item> items_;
  Str names_;
  uint64_t length_mask_ = 0;
  std::vector<OddEntry> odd_;
  std::unordered_map<Str, uint32_t> files_;
  Str cached_path_;
  uint32_t cached_file_ = 0;
  bool has_cached_file_ = false;
  bool stale_ = false;  // rebuild before the next use
};

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_CANDIDATE_INDEX_H_
