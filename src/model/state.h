// The program's state that the check run needs: one plain object owned by the
// entry point and passed by reference.
#ifndef ZENKARO_MODEL_STATE_H_
#define ZENKARO_MODEL_STATE_H_

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "model/finding.h"
#include "model/message_table.h"
#include "model/outcome.h"
#include "model/tables.h"
#include "text/text.h"

namespace zk {

class CandidateIndex;  // analysis/candidate_index.h
class KeptWords;       // analysis/candidate_index.h

// The option snapshot of a run (taken by cmdStart_Click; ModuleVariableCheck
// per project at its "Type=" line).
struct CheckSettings {
  std::array<bool, 13> switches{};  // switch k enables FindingKind k
  int compare_mode = 0;             // 1: case ignored, 0: binary
  bool tag_jump_mode = false;       // physical line numbers
  bool function_list_mode = false;
  bool module_variable_check = false;
};

// A text that is never changed once made, shared by its copies instead of
// copied: the name, path and declaration line of a module-level variable,
// which its entries in both candidate lists and the copies of the lists
// hold. Its characters lie in a block that holds other texts too (a
// SharedTextStore's) or its own; the block lives while a text in it does.
// Copies may be read and dropped by several threads at once.
class SharedText {
 public:
  SharedText() = default;
  // A text in a block of its own.
  SharedText(StrView text) : size_(text.size()) {  // NOLINT
    if (text.empty()) return;
    char16_t* block = new char16_t[text.size()];
    chars_.reset(block, std::default_delete<const char16_t[]>());
    std::memcpy(block, text.data(), text.size() * sizeof(char16_t));
  }
  SharedText(const Str& text)  // NOLINT(google-explicit-constructor)
      : SharedText(StrView(text)) {}
  SharedText(const char16_t* text)  // NOLINT(google-explicit-constructor)
      : SharedText(StrView(text)) {}
  // The text of `size` characters at `chars`, which lie in `block`.
  SharedText(const std::shared_ptr<const char16_t>& block,
             const char16_t* chars, size_t size)
      : chars_(block, chars), size_(size) {}

  StrView view() const { return StrView(chars_.get(), size_); }
  operator StrView() const { return view(); }  // NOLINT
  Str str() const { return Str(view()); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  friend bool operator==(const SharedText& a, const SharedText& b) {
    return a.view() == b.view();
  }
  friend bool operator==(const SharedText& a, const Str& b) {
    return a.view() == StrView(b);
  }
  friend bool operator==(const Str& a, const SharedText& b) {
    return StrView(a) == b.view();
  }
  friend bool operator!=(const SharedText& a, const SharedText& b) {
    return !(a == b);
  }
  friend bool operator!=(const SharedText& a, const Str& b) {
    return !(a == b);
  }
  friend bool operator!=(const Str& a, const SharedText& b) {
    return !(a == b);
  }
  friend Str operator+(const SharedText& a, StrView b) {
    Str out;
    out.reserve(a.size() + b.size());
    out.append(a.view());
    out.append(b);
    return out;
  }
  friend Str operator+(Str&& a, const SharedText& b) {
    a.append(b.view());
    return std::move(a);
  }
  friend Str operator+(const Str& a, const SharedText& b) {
    return Str(a).append(b.view());
  }

 private:
  // Points at the first character and owns the block (none: empty).
  std::shared_ptr<const char16_t> chars_;
  size_t size_ = 0;
};

// Makes SharedTexts in blocks of many texts each, so that a text costs no
// allocation of its own: declarations come by the thousand. The blocks grow
// from a small first one, as a store may keep a few texts only (that of a
// member analysed on its own, with several jobs), up to 2 KB: a block lives
// while one of its texts does, so that small blocks give back most of the
// texts of the entries found used.
class SharedTextStore {
 public:
  SharedText Keep(StrView text) {
    const size_t n = text.size();
    if (n == 0 || n > kMaxBlockChars / 4) return SharedText(text);
    if (n > room_) {
      next_block_ =
          std::min(std::max(next_block_ * 2, kFirstBlockChars), kMaxBlockChars);
      const size_t size = std::max(next_block_, n);
      free_ = new char16_t[size];
      block_.reset(free_, std::default_delete<const char16_t[]>());
      room_ = size;
    }
    std::memcpy(free_, text.data(), n * sizeof(char16_t));
    SharedText kept(block_, free_, n);
    free_ += n;
    room_ -= n;
    return kept;
  }

 private:
  static constexpr size_t kFirstBlockChars = 256;
  static constexpr size_t kMaxBlockChars = 1024;
  std::shared_ptr<const char16_t> block_;  // the block being filled
  char16_t* free_ = nullptr;               // its first free character
  size_t room_ = 0;                        // free characters from free_ on
  size_t next_block_ = 0;  // the size of the last block made (0: none)
};

// A module-level variable that no line has been seen using yet.
struct ModuleVarCandidate {
  SharedText name;         // as declared, without a type suffix
  SharedText file;         // the member's path as the project file names it
  int line = 0;            // the reported line of the declaration
  SharedText declaration;  // the declaration line, its comment cut off
  int physical_line = 0;   // of the declaration (not part of the identity)

  bool operator==(const ModuleVarCandidate& o) const {
    return line == o.line && name == o.name && file == o.file &&
           declaration == o.declaration;
  }
  bool operator!=(const ModuleVarCandidate& o) const { return !(*this == o); }
};

// The run state, held for the program's lifetime.
struct CheckSession {
  bool cancel_requested = false;
  Str project_path;         // the project being checked
  Str current_source_file;  // member path as the project file names it
  Str project_folder;       // ends in "\"
  bool startup_is_sub_main = false;
  // Variables not yet seen used anywhere, and the non-private ones not yet
  // seen used outside their own file, each in declaration order.
  std::vector<ModuleVarCandidate> module_var_candidates;
  std::vector<ModuleVarCandidate> public_var_candidates;
  // Kept by the module-variable check beside the two lists above, which stay
  // the data of record: exact after CandidateIndex::Settle, which the end of
  // each pass runs; in between they may still hold entries found used.
  std::shared_ptr<CandidateIndex> candidate_index;
  // Set for a worker of the parallel cross-reference pass: the entries
  // found used stay flagged in the index after each file and leave the
  // lists in one sweep when the worker is done (its lists, copies of the
  // project's, shrink only by its own finds).
  bool defer_candidate_flush = false;
  // The words of the members' procedure lines, kept by the first pass of
  // a project for its cross-reference pass (none: not kept).
  std::shared_ptr<KeptWords> kept_words;
  bool second_pass = false;
  // Members of the current project whose first-pass analysis failed or that
  // could not be opened: the cross-reference pass skips them silently
  // (looked up once per member, so a set: the order is not used).
  std::unordered_set<Str> failed_members;
};

// Index of chkExtOption boxes.
enum ExtOption {
  kExtModuleVariables = 0,
  kExtSilent = 1,
  kExtFixedLog = 2,
  kExtExplorerVerb = 3
};

struct StartupFlags {
  bool first_activation = true;
  bool auto_start = false;
  bool stay_open = false;
  bool skip_settings_save = false;
  // The settings file to read instead of ZENKARO.INI beside the program;
  // with no_settings_file none is read (the design values and empty tables).
  Str settings_file;
  bool no_settings_file = false;
};

// What the check run and the start-up work with. The window adds its own
// data above this (ui/window_state.h).
struct ProgramState {
  CheckSettings settings;
  CheckSession session;
  AnalysisTables tables;
  RunOutcome outcome;  // of the last run
  // Members analysed at once (the Linux program's --jobs); 1: one after
  // the other. The output is the same whatever the number.
  int jobs = 1;
  StartupFlags flags;
  // Told of every finding, failure record and member message as it is
  // written; none by default (the window has none).
  FindingListener* finding_listener = nullptr;
  // The Linux program's projects when it names more than one: checked in
  // this order as a group's projects are, instead of the project name.
  std::vector<Str> project_paths;
  bool csv_output = false;
  // The language of the result files' fixed texts and of the messages:
  // Japanese unless the Linux program's --lang=en, or Zenkaro.exe on a
  // system whose code page is not 932, asks for English.
  Language language = Language::kJapanese;
  bool plus_marker_enabled = false;
  Str fixed_log_folder;  // empty: the current folder; else ends in "\"
  Str program_folder;    // ends in "\"
  Str help_file;
  Str settings_file_path;
  // The last save found the settings file read-only and left it as it was.
  bool settings_not_writable = false;
};

// A record of the given type about `member` of the project being checked.
inline FindingRecord RecordFor(const CheckSession& session,
                               FindingRecord::Type type, const Str& member) {
  FindingRecord r;
  r.type = type;
  r.project = session.project_path;
  r.project_folder = session.project_folder;
  r.member = member;
  return r;
}

// Tells the run's listener, if any, of one record.
inline void NotifyFindingListener(ProgramState& state,
                                  const FindingRecord& record) {
  if (state.finding_listener != nullptr) {
    state.finding_listener->OnRecord(record);
  }
}

// A switch value counts as on when it is not unchecked (2, greyed, is on).
inline bool IsOn(int value) { return value != 0; }

}  // namespace zk

#endif  // ZENKARO_MODEL_STATE_H_
