/*
 * Keeps an index over the session's two candidate lists, the module and the public variables, so
 * that a word can be led to its entries without walking the lists. A file starts with
 * CheckCandidateIndex, which rebuilds the index if the lists no longer match it and notes where
 * the file's entries begin. Appending updates index and list together; a used name only has its
 * entries flagged dead. Flush, run when the CandidateScan ends, moves the surviving texts, drops
 * dead word slots and may sweep flagged entries out. KeptWords separately gathers word hashes
 * member by member, up to fixed limits.
 */
#include "analysis/candidate_index.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "analysis/file_scan.h"

namespace zk {
namespace {

// The characters that may stand before a whole word (" (#.-") together with
// those that may stand after one (" ,;().$&#@!%").
constexpr StrView kBoundaryChars = u" (#.-,;)$&@!%";
// The word that the literal placeholder ZENKARO_DUMMY$ leaves in a line.
constexpr StrView kPlaceholderWord = u"ZENKARO_DUMMY";

// The boundary characters all lie in U+0020..U+0040: one bit each, counted
// from U+0020.
constexpr uint64_t BoundaryBits() {
  uint64_t bits = 0;
  // The highest character, "@" (U+0040), lands on bit 32, so the shift has to be done in 64 bits.
  for (char16_t c : kBoundaryChars) bits |= uint64_t{1} << (c - 0x20);
  return bits;
}

bool IsBoundary(char16_t c) {
  // A character below U+0020 wraps to a huge value, so the single upper test rejects both sides: a
  // tab fails it, while "@" gives 32 and passes.
  const unsigned d = static_cast<unsigned>(c) - 0x20u;
  return d <= 0x20u && ((BoundaryBits() >> d) & 1) != 0;
}

std::vector<ModuleVarCandidate>& Entries(CheckSession& session,
                                         CandidateIndex::ListId list) {
  return list == CandidateIndex::kModuleList ? session.module_var_candidates
                                             : session.public_var_candidates;
}

const std::vector<ModuleVarCandidate>& Entries(const CheckSession& session,
                                               int list) {
  return list == CandidateIndex::kModuleList ? session.module_var_candidates
                                             : session.public_var_candidates;
}

}  // namespace

// Runs on every way out of a scan, early returns and exceptions included, which is why Flush must
// not throw.
CandidateScan::~CandidateScan() { CandidateIndex::Flush(session); }

CandidateIndex& CheckCandidateIndex(FileScan& s) {
  CheckSession& session = s.ctx.state.session;
  CandidateScan& scan = s.candidate_scan;
  // Of comes first: it may rebuild the index, and BeginFile must record the list sizes before the
  // file's own entries are appended.
  CandidateIndex& index = CandidateIndex::Of(session);
  scan.file_id = index.FileId(session.current_source_file);
  index.BeginFile(session);
  scan.checked = true;
  return index;
}

CandidateIndex& CandidateIndex::Of(CheckSession& session) {
  if (!session.candidate_index) {
    session.candidate_index = std::make_shared<CandidateIndex>();
  }
  CandidateIndex& index = *session.candidate_index;
  // The lists belong to the session and can change without the index, so this is tested on each
  // call before the index is handed out.
  if (!index.InStep(session)) index.Rebuild(session);
  return index;
}

void CandidateIndex::Flush(CheckSession& session) noexcept {
  // With defer_candidate_flush set, flagged entries stay in the lists, but the file's texts are
  // still moved and the word slots pruned.
  Compact(session, !session.defer_candidate_flush, false);
}

void CandidateIndex::Settle(CheckSession& session) noexcept {
  // Sweeps whatever the share of flagged entries, so that lists in step with the index hold none
  // afterwards.
  Compact(session, true, true);
}

void CandidateIndex::Compact(CheckSession& session, bool sweep,
                             bool always) noexcept {
  if (!session.candidate_index) return;
  CandidateIndex& index = *session.candidate_index;
  // The dead flags are matched to entries by position, so on a changed list they would remove the
  // wrong ones.
  if (!index.InStep(session)) return;  // changed by others: rebuilt later
  if (index.file_open_) {
    // Cleared first, so that a later Settle does not repack again: after a sweep the positions in
    // file_start_ no longer hold. Repacking also has to come before the sweep below for that
    // reason.
    index.file_open_ = false;
    // Should a copy fail, the texts not yet moved stay where they are.
    try {
      index.RepackFileTexts(session);
    } catch (...) {
    }
    // Should it fail, the slots stay as they are (PruneDeadSlots changes
    // nothing before its copies are made).
    try {
      index.PruneDeadSlots();
    } catch (...) {
    }
  }
  for (int list = 0; list < 2; ++list) {
    std::vector<ModuleVarCandidate>& entries =
        Entries(session, static_cast<ListId>(list));
    ListState& state = index.lists_[list];
    // A sweep moves the whole list: after a file it waits until it removes
    // at least as many entries as it keeps.
    if (always || (sweep && state.dead_count * 2 > entries.size())) {
      // With ten entries, six flagged ones start the sweep after a file, five do not.
      index.Compact(entries, state);
    }
    if (state.last_entry_due) {
      state.last_entry_due = false;
      // Should the copy fail, the index only forgets that it is in step
      // and rebuilds itself from the list.
      try {
        state.last_entry =
            entries.empty() ? ModuleVarCandidate() : entries.back();
      } catch (...) {
        index.stale_ = true;
      }
    }
  }
}

void CandidateIndex::BeginFile(const CheckSession& session) {
  // Entries from these positions on are the current file's; RepackFileTexts touches no earlier
  // ones.
  file_start_[kModuleList] = session.module_var_candidates.size();
  file_start_[kPublicList] = session.public_var_candidates.size();
  file_open_ = true;
}

// Moves the texts of the file's live entries into texts_, then drops the file's own store. An
// entry that stands in both lists has its texts kept once, and both entries get the same result.
void CandidateIndex::RepackFileTexts(CheckSession& session) {
  std::vector<ModuleVarCandidate>& modules = session.module_var_candidates;
  std::vector<ModuleVarCandidate>& publics = session.public_var_candidates;
  const size_t module_start = file_start_[kModuleList];
  const size_t public_start = file_start_[kPublicList];
  if (module_start > modules.size() || public_start > publics.size()) return;
  const std::vector<uint8_t>& module_dead = lists_[kModuleList].dead;
  const std::vector<uint8_t>& public_dead = lists_[kPublicList].dead;
  // The public entries are a part of the module entries, in their order;
  // an entry and its twin in the module list hold the same texts (the same
  // characters, not only equal ones).
  auto twins = [](const ModuleVarCandidate& a, const ModuleVarCandidate& b) {
    // Pointers are compared, not characters, so two separate declarations with equal wording are
    // not paired. Empty declarations are ruled out because their pointers say nothing about a
    // common origin.
    return !a.declaration.empty() &&
           a.declaration.view().data() == b.declaration.view().data() &&
           a.name.view().data() == b.name.view().data() &&
           a.name.size() == b.name.size();
  };
  // Counted from module_start: with a start of 100, the entry at 103 has its mark at 3.
  std::vector<uint8_t> moved(modules.size() - module_start, 0);
  size_t m = module_start;
  for (size_t k = public_start; k < publics.size(); ++k) {
    ModuleVarCandidate& entry = publics[k];
    // The search goes on from the last twin found, as both lists have the same order. Without a
    // match m stays put, so the next public entry still sees all the remaining module entries.
    size_t twin = m;
    while (twin < modules.size() && !twins(modules[twin], entry)) ++twin;
    const bool has_twin = twin < modules.size();
    if (has_twin) m = twin + 1;
    if (public_dead[k]) continue;  // its twin, if live, is moved below
    const SharedText name = texts_.Keep(entry.name);
    const SharedText declaration = texts_.Keep(entry.declaration);
    // Both entries receive the same kept texts, so they still share their characters after the
    // move.
    if (has_twin && !module_dead[twin]) {
      modules[twin].name = name;
      modules[twin].declaration = declaration;
      moved[twin - module_start] = 1;
    }
    entry.name = name;
    entry.declaration = declaration;
  }
  // What is left are live module entries with no live public twin.
  for (size_t k = module_start; k < modules.size(); ++k) {
    if (module_dead[k] || moved[k - module_start]) continue;
    modules[k].name = texts_.Keep(modules[k].name);
    modules[k].declaration = texts_.Keep(modules[k].declaration);
  }
  // The flagged entries' texts are read no more (they leave the lists).
  for (int list = 0; list < 2; ++list) {
    std::vector<ModuleVarCandidate>& entries = Entries(session, ListId(list));
    for (size_t k = file_start_[list]; k < entries.size(); ++k) {
      if (!lists_[list].dead[k]) continue;
      entries[k].name = SharedText();
      entries[k].declaration = SharedText();
    }
    // The last entry has just been given other texts, so the copy that InStep compares with must
    // be taken anew.
    if (file_start_[list] < entries.size()) lists_[list].last_entry_due = true;
  }
  // Done last: if Keep throws, this line is not reached and the texts not yet moved still have
  // their store.
  file_texts_ = SharedTextStore();
}

// A cheap test of each list's length and last entry, not a full comparison. While last_entry_due
// is set the remembered copy is out of date, so only the length counts.
bool CandidateIndex::InStep(const CheckSession& session) const {
  if (stale_) return false;
  for (int list = 0; list < 2; ++list) {
    const std::vector<ModuleVarCandidate>& entries = Entries(session, list);
    const ListState& state = lists_[list];
    if (entries.size() != state.ids.size()) return false;
    if (!entries.empty() && !state.last_entry_due &&
        entries.back() != state.last_entry) {
      return false;
    }
  }
  return true;
}

// Builds everything anew from the lists except files_ and paths_, so file ids already handed out,
// such as a scan's file_id, keep their meaning.
void CandidateIndex::Rebuild(CheckSession& session) {
  slots_.clear();
  live_slots_ = 0;
  table_.assign(64, -1);
  items_.clear();
  names_.clear();
  live_lengths_.fill(0);
  // Sized for as many names as there are entries (an upper bound of the
  // word slots to come).
  SizeFilters(Entries(session, kModuleList).size() +
              Entries(session, kPublicList).size());
  placeholder_names_ = 0;
  low_start_names_ = 0;
  odd_.clear();
  stale_ = false;
  for (int list = 0; list < 2; ++list) {
    const std::vector<ModuleVarCandidate>& entries = Entries(session, list);
    ListState& state = lists_[list];
    state = ListState();
    for (const ModuleVarCandidate& entry : entries) {
      Index(static_cast<ListId>(list), entry, state.next_id);
      state.ids.push_back(state.next_id++);
    }
    state.dead.assign(entries.size(), 0);
    if (!entries.empty()) state.last_entry = entries.back();
    live_[list] = entries.size();
  }
}

void CandidateIndex::Append(CheckSession& session, ListId list,
                            ModuleVarCandidate entry) {
  const int slot = WordSlotOf(entry.name);
  AddToList(list, entry, slot, FileId(entry.file));
  // The list comes last because the entry is moved away here. Should this throw, the list is one
  // shorter than ids, and InStep then asks for a rebuild.
  Entries(session, list).push_back(std::move(entry));
}

// The slot and file id are worked out once for both lists. Both lists receive such entries in the
// same order, which RepackFileTexts relies on when it looks for twins.
void CandidateIndex::AppendToBoth(CheckSession& session,
                                  ModuleVarCandidate entry) {
  const int slot = WordSlotOf(entry.name);
  const uint32_t file = FileId(entry.file);
  AddToList(kPublicList, entry, slot, file);
  AddToList(kModuleList, entry, slot, file);
  Entries(session, kPublicList).push_back(entry);
  Entries(session, kModuleList).push_back(std::move(entry));
}

void CandidateIndex::AddToList(ListId list, const ModuleVarCandidate& entry,
                               int slot, uint32_t file) {
  ListState& state = lists_[list];
  IndexIn(list, entry, slot, file, state.next_id);
  state.ids.push_back(state.next_id++);
  state.dead.push_back(0);
  // Only noted here and copied once in Compact, which saves a copy for each appended entry.
  state.last_entry_due = true;
  ++live_[list];
}

void CandidateIndex::Index(ListId list, const ModuleVarCandidate& entry,
                           uint32_t id) {
  IndexIn(list, entry, WordSlotOf(entry.name), FileId(entry.file), id);
}

// Returns -1 for a name that is empty or holds a boundary character; IndexIn puts such entries in
// odd_ instead of the word table.
int CandidateIndex::WordSlotOf(StrView name) {
  if (!IsPlainWord(name)) return -1;
  const uint64_t hash = HashWord(name);
  const int slot = FindWord(name, hash);
  return slot >= 0 ? slot : InsertWord(name, hash);
}

void CandidateIndex::IndexIn(ListId list, const ModuleVarCandidate& entry,
                             int slot, uint32_t file, uint32_t id) {
  if (slot < 0) {
    odd_.push_back(OddEntry{entry.name.str(), id, file, list});
    return;
  }
  WordSlot& word = slots_[slot];
  // Must be asked before the item is linked, since the name is counted only on its change from no
  // entries to some.
  if (!IsLive(word)) CountLive(word, +1);
  int32_t& head = list == kModuleList ? word.module_head : word.public_head;
  // New items go to the front, so a chain runs from the newest id to the oldest: after 4 and 7 it
  // reads 7, 4.
  items_.push_back(Item{id, file, head});
  head = static_cast<int32_t>(items_.size() - 1);
}

void CandidateIndex::SizeFilters(size_t slots) {
  // The size only ever doubles from kMinFilterSize, so that size - 1 can serve as a mask.
  size_t size = kMinFilterSize;
  while (size < kMaxFilterSize && size < slots * kFilterRoom) size *= 2;
  live_filter_.assign(size, 0);
  filter_mask_ = size - 1;
  live_ends_.assign(std::min(size, kMaxEndsSize), 0);
  ends_mask_ = live_ends_.size() - 1;
  // The live names counted again (the length counts and the placeholder
  // names do not depend on the filters' sizes).
  for (const WordSlot& slot : slots_) {
    if (!IsLive(slot)) continue;
    uint8_t& count = live_filter_[FilterKey(slot.hash)];
    if (count != 255) ++count;
    uint8_t& ends = live_ends_[EndsKey(SlotName(slot))];
    if (ends != 255) ++ends;
  }
}

// Called with +1 when a name gets its first entry and with -1 when it loses its last, so names are
// counted, not entries. Reading name[0] is fine because only non-empty plain words get a slot.
void CandidateIndex::CountLive(const WordSlot& slot, int delta) {
  StrView name = SlotName(slot);
  live_slots_ += delta;
  live_lengths_[LengthKey(name.size())] += delta;
  uint8_t& count = live_filter_[FilterKey(slot.hash)];
  // A count that has reached 255 no longer tells how many names it stands for, so it stays there.
  // Lowering it could bring it to zero while a live name still falls on it.
  if (count != 255) count = static_cast<uint8_t>(count + delta);
  uint8_t& ends = live_ends_[EndsKey(name)];
  if (ends != 255) ends = static_cast<uint8_t>(ends + delta);
  if (EndsWith(name, kPlaceholderWord)) placeholder_names_ += delta;
  if (StartsBelowKeptWords(name[0])) low_start_names_ += delta;
}

// Gives each path a number, its position in paths_. Declarations of one file tend to follow each
// other, so the last answer is tried before the map.
uint32_t CandidateIndex::FileId(StrView path) {
  // Compared byte for byte (it runs for every declaration); an entry's own
  // path is the shared text itself.
  if (has_cached_file_) {
    const StrView cached = paths_[cached_file_].view();
    if (path.size() == cached.size() &&
        (path.data() == cached.data() ||
         std::memcmp(path.data(), cached.data(),
                     path.size() * sizeof(char16_t)) == 0)) {
      return cached_file_;
    }
  }
  auto it = files_.find(path);
  if (it == files_.end()) {
    paths_.emplace_back(path);
    // The key is the shared text's own characters, which live as long as
    // the index.
    it = files_
             .emplace(paths_.back().view(),
                      static_cast<uint32_t>(paths_.size() - 1))
             .first;
  }
  cached_file_ = it->second;
  has_cached_file_ = true;
  return cached_file_;
}

// "Total" is plain; "Total$" and "a.b" are not, as they contain characters at which a word ends.
bool CandidateIndex::IsPlainWord(StrView name) {
  if (name.empty()) return false;
  for (char16_t c : name) {
    if (IsBoundary(c)) return false;
  }
  return true;
}

// Probes from the hash's place to the next free one. The loop ends because InsertWord keeps at
// least half the table free; the empty table of a new index is caught first.
int CandidateIndex::FindWord(StrView word, uint64_t hash) const {
  if (table_.empty()) return -1;
  size_t mask = table_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    int32_t slot = table_[i];
    if (slot < 0) return -1;
    const WordSlot& s = slots_[slot];
    if (s.hash == hash && s.name_length == word.size() &&
        std::memcmp(names_.data() + s.name_offset, word.data(),
                    word.size() * sizeof(char16_t)) == 0) {
      return slot;
    }
  }
}

int CandidateIndex::InsertWord(StrView word, uint64_t hash) {
  // Grows before the slot is added, because Grow places every slot in slots_ and the new one would
  // otherwise be entered twice. With 64 places the 32nd word still fits (64 > 64 fails), the 33rd
  // doubles the table.
  if ((slots_.size() + 1) * 2 > table_.size()) Grow();
  WordSlot slot;
  // An offset rather than a pointer, since names_ may move its characters as it grows.
  slot.name_offset = static_cast<uint32_t>(names_.size());
  slot.name_length = static_cast<uint32_t>(word.size());
  slot.hash = hash;
  names_.append(word);
  slots_.push_back(slot);
  // The new slot is not live yet: the caller counts it.
  if (slots_.size() * kFilterRoom > live_filter_.size() &&
      live_filter_.size() < kMaxFilterSize) {
    SizeFilters(slots_.size());
  }
  size_t mask = table_.size() - 1;
  size_t i = hash & mask;
  while (table_[i] >= 0) i = (i + 1) & mask;
  table_[i] = static_cast<int32_t>(slots_.size() - 1);
  return table_[i];
}

void CandidateIndex::Grow() {
  table_.assign(std::max<size_t>(64, table_.size() * 2), -1);
  size_t mask = table_.size() - 1;
  for (size_t slot = 0; slot < slots_.size(); ++slot) {
    // The stored hash is enough to place a slot again; the names are not read.
    size_t i = slots_[slot].hash & mask;
    while (table_[i] >= 0) i = (i + 1) & mask;
    table_[i] = static_cast<int32_t>(slot);
  }
}

// Copies the live slots, their names and chains into fresh storage, which also leaves behind items
// that MarkUsed unlinked. Slot numbers change, so none may be held across this call. The filters
// count live names only and stay valid.
void CandidateIndex::PruneDeadSlots() {
  const size_t dead = slots_.size() - live_slots_;
  // With 100 live slots, 200 dead ones are still tolerated and 201 are not, provided
  // kMinPrunedSlots is reached.
  if (dead < kMinPrunedSlots || dead <= 2 * live_slots_) return;
  std::vector<WordSlot> slots;
  slots.reserve(live_slots_);
  Str names;
  std::vector<Item> items;
  // Each chain is copied in its order.
  auto copy_chain = [&](int32_t head) {
    int32_t new_head = -1;
    int32_t last = -1;  // the copy's last item
    for (int32_t i = head; i >= 0; i = items_[i].next) {
      items.push_back(Item{items_[i].id, items_[i].file, -1});
      const int32_t at = static_cast<int32_t>(items.size() - 1);
      (last < 0 ? new_head : items[last].next) = at;
      last = at;
    }
    return new_head;
  };
  for (const WordSlot& old : slots_) {
    if (!IsLive(old)) continue;
    WordSlot slot = old;
    slot.name_offset = static_cast<uint32_t>(names.size());
    names.append(SlotName(old));
    slot.module_head = copy_chain(old.module_head);
    slot.public_head = copy_chain(old.public_head);
    slots.push_back(slot);
  }
  // A table at most a quarter full, so that the slots may double before it
  // grows.
  size_t size = 64;
  while (size < slots.size() * 4) size *= 2;
  // For 100 slots the size becomes 512, and InsertWord grows it only at the 257th word.
  std::vector<int32_t> table(size, -1);
  const size_t mask = size - 1;
  for (size_t slot = 0; slot < slots.size(); ++slot) {
    size_t i = slots[slot].hash & mask;
    while (table[i] >= 0) i = (i + 1) & mask;
    table[i] = static_cast<int32_t>(slot);
  }
  slots_.swap(slots);
  names_.swap(names);
  items_.swap(items);
  table_.swap(table);
}

// Flags all module entries of the name, but only those public entries that come from a file other
// than file_id: use in the declaring file does not remove a public entry.
void CandidateIndex::MarkUsed(int slot, uint32_t file_id) {
  WordSlot& word = slots_[slot];
  bool was_live = IsLive(word);
  for (int32_t i = word.module_head; i >= 0; i = items_[i].next) {
    FlagDead(kModuleList, items_[i].id);
  }
  word.module_head = -1;
  // Points at the link that leads to the current item, so the head and later items are unlinked
  // alike. For items of files 2, 5, 2 and file_id 5, only the middle one remains.
  int32_t* link = &word.public_head;
  while (*link >= 0) {
    Item& item = items_[*link];
    if (item.file != file_id) {
      FlagDead(kPublicList, item.id);
      *link = item.next;
    } else {
      link = &item.next;
    }
  }
  if (was_live && !IsLive(word)) CountLive(word, -1);
}

// Tells, without changing anything, whether MarkUsed with the same arguments would have an entry
// to flag.
bool CandidateIndex::HasRemovable(int slot, uint32_t file_id) const {
  const WordSlot& word = slots_[slot];
  if (word.module_head >= 0) return true;
  for (int32_t i = word.public_head; i >= 0; i = items_[i].next) {
    if (items_[i].file != file_id) return true;
  }
  return false;
}

void CandidateIndex::MarkOddUsed(size_t i) {
  FlagDead(odd_[i].list, odd_[i].id);
  // The entries behind i move down one place, so a caller walking odd_ finds the next one at i
  // again.
  odd_.erase(odd_.begin() + i);
}

void CandidateIndex::FlagDead(ListId list, uint32_t id) {
  ListState& state = lists_[list];
  // The ids are in ascending order, as they are handed out upwards and Compact keeps the order. An
  // id not found or already flagged is skipped, which keeps dead_count and live_ from being
  // changed twice.
  auto it = std::lower_bound(state.ids.begin(), state.ids.end(), id);
  size_t pos = static_cast<size_t>(it - state.ids.begin());
  if (it == state.ids.end() || *it != id || state.dead[pos]) return;
  state.dead[pos] = 1;
  ++state.dead_count;
  --live_[list];
}

// Moves the live entries forward in place, keeping their order and ids: with flags 0, 1, 0, 1 the
// third entry moves to second place and two remain. live_ is left alone, as FlagDead has already
// lowered it.
void CandidateIndex::Compact(std::vector<ModuleVarCandidate>& entries,
                             ListState& state) noexcept {
  if (state.dead_count == 0) return;
  size_t out = 0;
  for (size_t in = 0; in < entries.size(); ++in) {
    if (state.dead[in]) continue;
    if (out != in) {
      entries[out] = std::move(entries[in]);
      state.ids[out] = state.ids[in];
    }
    ++out;
  }
  entries.resize(out);
  state.ids.resize(out);
  // The front still carries the flags of the old positions, and all entries kept are live.
  std::fill(state.dead.begin(), state.dead.begin() + out, 0);
  state.dead.resize(out);
  state.dead_count = 0;
  state.last_entry_due = true;  // taken by the caller
}

void KeptWords::Grow() {
  if (order_.size() > kMaxMemberWords) {
    GiveUp();
    return;
  }
  std::vector<uint64_t> table(table_.size() * 2);
  const size_t mask = table.size() - 1;
  // Put in again in their first order, because ClearMember's backward removal depends on it. Zero
  // marks a free place, so a hash of zero is not in the table but in has_zero_.
  for (uint64_t hash : order_) {
    size_t i = hash & mask;
    while (table[i] != 0) i = (i + 1) & mask;
    table[i] = hash;
  }
  table_.swap(table);
  table_mask_ = table_.size() - 1;
}

void KeptWords::ClearMember() {
  // With 4096 places, 512 words or more clear the whole table; fewer are removed singly.
  if (order_.size() * 8 >= table_.size()) {
    std::fill(table_.begin(), table_.end(), 0);
  } else {
    // Few words in a large table (after a long member): each is found and
    // its place freed, the last one first, so that the search for each
    // still passes over the places of those put in before it.
    const size_t mask = table_.size() - 1;
    for (size_t k = order_.size(); k-- > 0;) {
      size_t i = order_[k] & mask;
      while (table_[i] != order_[k]) i = (i + 1) & mask;
      table_[i] = 0;
    }
  }
  if (table_.size() > kMinTable * 64 && order_.size() * 64 < table_.size()) {
    std::vector<uint64_t>(kMinTable).swap(table_);  // give a long member's back
    table_mask_ = kMinTable - 1;
  }
  order_.clear();
  has_zero_ = false;
}

// Replaces the contents of out with the member's words, a zero hash last, the same order in which
// EndMember stores them.
void KeptWords::TakeMember(std::vector<uint64_t>* out) {
  out->assign(order_.begin(), order_.end());
  if (has_zero_) out->push_back(0);
  ClearMember();
}

void KeptWords::EndMember() {
  // Comes before ClearMember, which empties order_. If the limit is passed, GiveUp releases order_
  // itself, but AppendWords then returns without reading the words again.
  AppendWords(order_.data(), order_.size(), has_zero_);
  ClearMember();
}

void KeptWords::AppendWords(const uint64_t* words, size_t count, bool zero) {
  if (!keeping_) return;
  const size_t all = count + (zero ? 1 : 0);
  // Subtracting avoids an overflowing sum; total_ never exceeds kMaxWords, so the difference
  // cannot wrap.
  if (all > kMaxWords - total_) {
    GiveUp();
    return;
  }
  // The words go in block by block, as many at a time as the last block
  // has room for.
  auto put = [&](const uint64_t* from, size_t n) {
    while (n > 0) {
      // Full blocks are never moved or extended: word n lies in block n / kBlockWords at n %
      // kBlockWords.
      if (total_ % kBlockWords == 0) {
        blocks_.emplace_back();
        blocks_.back().reserve(kBlockWords);
      }
      const size_t room = kBlockWords - total_ % kBlockWords;
      const size_t take = std::min(n, room);
      blocks_.back().insert(blocks_.back().end(), from, from + take);
      total_ += take;
      from += take;
      n -= take;
    }
  };
  put(words, count);
  if (zero) {
    const uint64_t none = 0;
    put(&none, 1);
  }
  // A member's words run from the previous end to this one. A member without words repeats the
  // previous end, so the members' numbering has no gaps.
  ends_.push_back(total_);
}

// Swapping with new vectors gives the memory back, which clear() need not do. The table returns to
// its smallest size instead of vanishing, so that table_mask_ still fits it.
void KeptWords::GiveUp() {
  keeping_ = false;
  std::vector<std::vector<uint64_t>>().swap(blocks_);
  std::vector<size_t>().swap(ends_);
  std::vector<uint64_t>().swap(order_);
  std::vector<uint64_t>(kMinTable).swap(table_);
  table_mask_ = kMinTable - 1;
  total_ = 0;
}

}  // namespace zk
