// An index beside the two candidate lists of the CheckSession (module-level
// variables not yet seen used), so that a procedure line costs about its
// length however many variables the project declares.
//
// The lists stay the data of record whenever someone else reads them: an
// entry found used while a file is scanned is only flagged, and Flush (run
// when the file's scan ends) removes the flagged entries only once they are
// more than half of a list, so that a file costs about what it changed and
// not the length of the lists. Until then the lists may hold flagged
// entries; Settle removes them, and whoever reads or changes the lists
// other than through the index (the project reader's report, the parallel
// passes' merges and copies) settles them first. When the lists were
// changed behind the index's back (the project reader empties them per
// project) the index rebuilds itself.
#ifndef ZENKARO_ANALYSIS_CANDIDATE_INDEX_H_
#define ZENKARO_ANALYSIS_CANDIDATE_INDEX_H_

#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "analysis/file_scan.h"
#include "model/state.h"

namespace zk {

struct FileScan;

class CandidateIndex {
 public:
  enum ListId { kModuleList = 0, kPublicList = 1 };

  // The index of the session, created on first use and brought in step with
  // its lists.
  static CandidateIndex& Of(CheckSession& session);
  // The end of a file's scan: removes the flagged entries from a list,
  // keeping the order of the others, when they are more than half of it.
  // Does nothing when there is no index or the lists were changed by others
  // meanwhile, and only keeps the copies of the lists' last entries when the
  // session defers it (defer_candidate_flush). Never throws.
  static void Flush(CheckSession& session) noexcept;
  // Removes every flagged entry from the session's lists (whatever
  // defer_candidate_flush says): afterwards they hold exactly the entries
  // still alive, in declaration order. Never throws.
  static void Settle(CheckSession& session) noexcept;

  // Appends entry to the list and indexes it.
  void Append(CheckSession& session, ListId list, ModuleVarCandidate entry);
  // Appends entry to the public list and to the module list (Append to
  // each), looking its name up once.
  void AppendToBoth(CheckSession& session, ModuleVarCandidate entry);

  // Entries of either list not yet flagged.
  size_t live() const { return live_[0] + live_[1]; }

  // Id of the file path, as the entries' file part is compared with the
  // path of the file being scanned (exact text).
  uint32_t FileId(StrView path);
  // The path of id FileId(path), kept once for the entries declared there.
  const SharedText& FilePath(uint32_t id) const { return paths_[id]; }
  // A text of an entry appended next (its name, its declaration line), kept
  // with others in blocks of the index's.
  //
  // A block lives while one of its texts does: so that the texts of the
  // entries found used in their own file (most of them) are given back, the
  // texts of a file's entries go to blocks of their own first, and the end
  // of the file's scan moves those of the entries still alive to the
  // index's lasting blocks (RepackFileTexts).
  SharedText KeepText(StrView text) { return file_texts_.Keep(text); }
  // The scan of a file starts: its entries are appended from here on.
  void BeginFile(const CheckSession& session);

  // Entry names that are plain words (not empty, free of the word boundary
  // characters " (#.-,;)$&@!%") are kept in word slots. The slot of `word`,
  // whether or not entries of that name are still live, or -1; `hash` is
  // HashWord(word).
  int FindWord(StrView word, uint64_t hash) const;
  // False when no live plain name has the word's length, or none its hash
  // in a small counting filter: a cheap test before FindWord, which names
  // already used (the most common words of a body) seldom pass.
  bool MayBeWordLength(size_t length) const {
    return live_lengths_[LengthKey(length)] != 0;
  }
  bool MayBeWord(uint64_t hash) const {
    return live_filter_[FilterKey(hash)] != 0;
  }
  // False when no live plain name has the word's first and last characters
  // and length (in a small counting filter): cheaper than HashWord, and it
  // stops most words that name no module variable (locals, arguments).
  bool MayBeWordEnds(StrView word) const {
    return live_ends_[EndsKey(word)] != 0;
  }
  // Live plain names ending in the word of the literal placeholder
  // ("ZENKARO_DUMMY"): words of a masked line can end so.
  bool HasPlaceholderNames() const { return placeholder_names_ != 0; }
  // Whether a word whose first unit is `first` starts below "A": a digit,
  // an operator such as "=" or "+", a quote, a tab. The first pass need not
  // keep such words (a quarter of a body's words, and no VB6 name starts
  // so), and mostly does not: the kept words serve the cross-reference pass
  // only while no live name starts so (CanMarkKeptWords).
  static bool StartsBelowKeptWords(char16_t first) { return first < u'A'; }
  // Live plain names that start below "A" (StartsBelowKeptWords).
  bool HasLowStartNames() const { return low_start_names_ != 0; }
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

  // Calls mark(slot) for the word slot of every plain name whose HashWord
  // is `hash` (the cross-reference pass over kept words: KeptWords).
  template <class Mark>
  void ForEachSlotOfHash(uint64_t hash, Mark mark) const {
    if (table_.empty()) return;
    const size_t mask = table_.size() - 1;
    for (size_t i = hash & mask; table_[i] >= 0; i = (i + 1) & mask) {
      if (slots_[table_[i]].hash == hash) mark(table_[i]);
    }
  }

  // A multiplicative hash over the characters, four at a time (the last
  // four of a word of four or more overlapping those before them; the
  // length is mixed in first; a word of fewer than four is one chunk of its
  // characters, the first in the lowest bits), then a final mix. Inline:
  // the first pass hashes every word of a procedure line.
  static uint64_t HashWord(StrView word) {
    const size_t n = word.size();
    if (n >= 4) return HashLongWord(word.data(), n);
    uint64_t chunk = 0;
    for (size_t i = 0; i < n; ++i) chunk |= uint64_t{word[i]} << (16 * i);
    return HashChunk(Seed(n), chunk);
  }
  // HashWord(text.substr(begin, end - begin)) for a word within text: the
  // characters of a short word are read in one load from the text, the
  // four that start with the word (those after it masked off) or, near the
  // end of the text, the four that end with it (those before it shifted
  // out).
  static uint64_t HashWordIn(StrView text, size_t begin, size_t end) {
    const size_t n = end - begin;
    if (n >= 4) return HashLongWord(text.data() + begin, n);
    uint64_t chunk;
    if (begin + 4 > text.size()) {
      if (end < 4 || n == 0) return HashWord(text.substr(begin, n));
      std::memcpy(&chunk, text.data() + end - 4, sizeof chunk);
      return HashChunk(Seed(n), chunk >> (16 * (4 - n)));
    }
    static constexpr uint64_t kChunkMasks[4] = {0, 0xFFFF, 0xFFFFFFFF,
                                                0xFFFFFFFFFFFF};
    std::memcpy(&chunk, text.data() + begin, sizeof chunk);
    return HashChunk(Seed(n), chunk & kChunkMasks[n]);
  }
  static bool IsPlainWord(StrView name);

 private:
  static constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  static uint64_t Seed(size_t n) {
    return 0x243F6A8885A308D3ull ^ (n * kMultiplier);
  }
  // The last chunk mixed in, and the final mix: the high half folded into
  // the low one, so that both (the index's table and filters use either)
  // depend on every bit. Each step is one to one: two words of the same
  // length whose chunks differ (every pair of words of fewer than four
  // characters) never share a hash.
  static uint64_t HashChunk(uint64_t h, uint64_t chunk) {
    h = (h ^ chunk) * kMultiplier;
    return h ^ (h >> 32);
  }
  static uint64_t HashLongWord(const char16_t* p, size_t n) {
    uint64_t h = Seed(n);
    uint64_t chunk;
    const char16_t* const last = p + n - 4;
    for (; p < last; p += 4) {
      std::memcpy(&chunk, p, sizeof chunk);
      h = (h ^ chunk) * kMultiplier;
      h ^= h >> 29;
    }
    std::memcpy(&chunk, last, sizeof chunk);
    return HashChunk(h, chunk);
  }

  struct ListState {
    std::vector<uint32_t> ids;  // parallel to the list, ascending
    std::vector<uint8_t> dead;  // parallel to the list
    size_t dead_count = 0;
    uint32_t next_id = 0;
    // Copy of the list's last entry, taken when a file's scan ends (Flush)
    // or the list is settled, not at each Append: while a file is scanned
    // nobody else touches the lists. last_entry_due: appended to since.
    ModuleVarCandidate last_entry;
    bool last_entry_due = false;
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
  void Index(ListId list, const ModuleVarCandidate& entry, uint32_t id);
  // The word slot of a plain name, made if need be; -1 for a name that is
  // no plain word (an odd entry).
  int WordSlotOf(StrView name);
  // Index with the name's WordSlotOf and the file's FileId.
  void IndexIn(ListId list, const ModuleVarCandidate& entry, int slot,
               uint32_t file, uint32_t id);
  // The list's part of Append, but for the entry itself.
  void AddToList(ListId list, const ModuleVarCandidate& entry, int slot,
                 uint32_t file);
  int InsertWord(StrView word, uint64_t hash);
  void Grow();
  // Drops the word slots whose entries were all flagged (with their names
  // and the items of their chains) once they are more than twice the live
  // ones, so that the slots, their names and the table hold about the live
  // names and not every name ever declared: a project of many variables,
  // most of them used in their own file, would otherwise look its words up
  // in tables far larger than the caches. Renumbers the slots: run only
  // where no slot number is held (the end of a file's scan).
  void PruneDeadSlots();
  void FlagDead(ListId list, uint32_t id);
  // Takes the copies of the lists' last entries that are due, and sweeps
  // the lists: with `always`, whenever they hold flagged entries; with
  // `sweep` when the flagged ones are more than half of a list.
  static void Compact(CheckSession& session, bool sweep, bool always) noexcept;
  // Moves the texts of the live entries appended since BeginFile to texts_
  // (an entry in both lists keeps sharing them) and drops those of the
  // flagged ones, which nobody reads again: the file's blocks are given
  // back but for those still in use elsewhere.
  void RepackFileTexts(CheckSession& session);
  void Compact(std::vector<ModuleVarCandidate>& entries,
               ListState& state) noexcept;
  StrView SlotName(const WordSlot& slot) const {
    return StrView(names_).substr(slot.name_offset, slot.name_length);
  }
  static bool IsLive(const WordSlot& slot) {
    return slot.module_head >= 0 || slot.public_head >= 0;
  }
  // Keeps the filters of MayBeWord in step: delta is +1 when the slot's
  // name becomes live, -1 when its last entry was flagged.
  void CountLive(const WordSlot& slot, int delta);
  // Makes both filters afresh, of a size fit for this many word slots.
  void SizeFilters(size_t slots);
  static size_t LengthKey(size_t n) { return n < 63 ? n : 63; }
  // The filters have room for at least kFilterRoom times as many names as
  // there are word slots (so that few words pass them by chance), up to
  // these sizes: an index of a few names (a member's own, in the first
  // pass with several jobs) costs little to make.
  static constexpr size_t kFilterRoom = 64;
  static constexpr size_t kMinFilterSize = size_t{1} << 9;
  static constexpr size_t kMaxFilterSize = size_t{1} << 16;
  static constexpr size_t kMaxEndsSize = size_t{1} << 14;
  // PruneDeadSlots leaves fewer dead slots than this alone: a small
  // project's names are seldom worth copying.
  static constexpr size_t kMinPrunedSlots = 1024;
  size_t EndsKey(StrView word) const {
    const size_t key = (static_cast<size_t>(word.front()) * 0x9E37u) ^
                       (static_cast<size_t>(word.back()) * 0x85EBu) ^
                       (LengthKey(word.size()) << 8);
    return (key ^ (key >> 14)) & ends_mask_;
  }
  size_t FilterKey(uint64_t hash) const { return (hash >> 32) & filter_mask_; }

  ListState lists_[2];
  size_t live_[2] = {0, 0};
  std::vector<WordSlot> slots_;
  size_t live_slots_ = 0;       // slots_ that are IsLive
  std::vector<int32_t> table_;  // open addressing: slot index or -1
  std::vector<Item> items_;
  Str names_;
  std::array<uint32_t, 64> live_lengths_{};  // live names per LengthKey
  // Live names per FilterKey; a counter that reached 255 stays there.
  std::vector<uint8_t> live_filter_ = std::vector<uint8_t>(kMinFilterSize);
  size_t filter_mask_ = kMinFilterSize - 1;
  // Live names per EndsKey; a counter that reached 255 stays there.
  std::vector<uint8_t> live_ends_ = std::vector<uint8_t>(kMinFilterSize);
  size_t ends_mask_ = kMinFilterSize - 1;
  uint32_t placeholder_names_ = 0;
  uint32_t low_start_names_ = 0;
  std::vector<OddEntry> odd_;
  // The paths by id, and their ids (keys: the texts of paths_).
  std::vector<SharedText> paths_;
  SharedTextStore texts_;       // lasting
  SharedTextStore file_texts_;  // of the file being scanned
  // Where the file's entries start in each list (BeginFile), while the
  // lists have not been compacted since.
  size_t file_start_[2] = {0, 0};
  bool file_open_ = false;
  std::unordered_map<StrView, uint32_t> files_;
  uint32_t cached_file_ = 0;
  bool has_cached_file_ = false;
  bool stale_ = false;  // rebuild before the next use
};

// What the first pass keeps of each member for the cross-reference pass,
// so that the pass does not read the members again: the words of the
// member's procedure lines as that pass would look them up (words of the
// lines with their literals masked, each between a word prefix and a word
// suffix, MarkModuleVariableUses, those starting below "A" left out or not:
// CandidateIndex::StartsBelowKeptWords), as their HashWord, each once per
// member.
// The pass flags with a member's words what its lines would flag: a name
// matches a word of the same 64-bit hash (two names of one hash are both
// taken to be used).
//
// Within bounds (kMaxWords for all members together, 8 bytes a word, and
// kMaxMemberWords for one member, whose set takes up to 24 bytes a word):
// beyond them the words are given up and the pass reads the members again.
class KeptWords {
 public:
  static constexpr size_t kMaxWords = size_t{3} << 19;        // 12 MB
  static constexpr size_t kMaxMemberWords = size_t{1} << 19;  // 12 MB

  // Whether words are still kept (not given up).
  bool keeping() const { return keeping_; }

  // A word of the member being read.
  void Add(uint64_t hash) {
    // The probe stops at the word (most words of a member come again) or
    // at a free place; the word 0 always stops at a free place, the table
    // never being full.
    uint64_t* const table = table_.data();
    size_t i = hash & table_mask_;
    while (table[i] != hash) {
      if (table[i] == 0) {
        table[i] = hash;
        order_.push_back(hash);
        if (order_.size() * 2 > table_.size()) Grow();
        return;
      }
      i = (i + 1) & table_mask_;
    }
    if (hash == 0) has_zero_ = true;
  }
  // Moves the words of the member being read to *out (emptied first) and
  // starts the next member.
  void TakeMember(std::vector<uint64_t>* out);
  // Forgets the words of the member being read.
  void ClearMember();
  // Appends the words of the next member (in project order) to those kept;
  // gives them all up when they would be more than kMaxWords.
  void AppendMember(const std::vector<uint64_t>& words) {
    AppendWords(words.data(), words.size(), false);
  }
  // Appends the words of the member being read and starts the next member
  // (TakeMember, AppendMember).
  void EndMember();
  // Members appended so far.
  size_t members() const { return ends_.size(); }
  // Calls f(hash) for each word of member `member`.
  template <class F>
  void ForEachWord(size_t member, F f) const {
    const size_t begin = member == 0 ? 0 : ends_[member - 1];
    for (size_t k = begin; k < ends_[member]; ++k) {
      f(blocks_[k / kBlockWords][k % kBlockWords]);
    }
  }
  // Gives the words up (for good): the pass reads the members again.
  void GiveUp();

 private:
  // AppendMember of the words [words, words + count), and 0 with `zero`.
  void AppendWords(const uint64_t* words, size_t count, bool zero);
  // Makes room in the set; gives up when the member alone has more than
  // kMaxMemberWords words.
  void Grow();
  static constexpr size_t kBlockWords = size_t{1} << 15;
  static constexpr size_t kMinTable = 512;

  // The member being read: an open-addressing set of its words other than
  // 0 (0 marks a free place; has_zero_ stands for it) and the words in the
  // order they came.
  std::vector<uint64_t> table_ = std::vector<uint64_t>(kMinTable);
  size_t table_mask_ = kMinTable - 1;  // table_.size() - 1
  std::vector<uint64_t> order_;
  bool has_zero_ = false;
  // The members' words, one after the other in blocks of kBlockWords
  // (which grow without copying what they hold); ends_[i] is where the
  // words of member i end.
  std::vector<std::vector<uint64_t>> blocks_;
  std::vector<size_t> ends_;
  size_t total_ = 0;
  bool keeping_ = true;
};

// The session's index for the file being scanned, with the file's id in
// s.candidate_scan. Nobody else touches the candidate lists while a file is
// scanned, so the index is checked against them once per file.
// (Inline: it runs for every procedure line.)
CandidateIndex& CheckCandidateIndex(FileScan& s);  // the first time
inline CandidateIndex& CandidateIndexOf(FileScan& s) {
  if (s.candidate_scan.checked) return *s.ctx.state.session.candidate_index;
  return CheckCandidateIndex(s);
}

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_CANDIDATE_INDEX_H_
