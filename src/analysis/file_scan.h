// The state of one CheckSourceFile call, shared by the module scanner and the
// checks it routes lines to. It lives only while the call runs.
#ifndef ZENKARO_ANALYSIS_FILE_SCAN_H_
#define ZENKARO_ANALYSIS_FILE_SCAN_H_

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "analysis/local_list.h"
#include "analysis/text_scan.h"
#include "model/context.h"
#include "model/finding.h"

namespace zk {

// Scope word of a procedure head.
enum Scope : int {
  kScopeNone = 0,
  kScopePrivate = 1,  // "Private " or "Dim "
  kScopePublic = 2,   // "Public " or none
  kScopeFriend = 3,
  kScopeOverloads = 4,
  kScopeProtected = 5,
};

enum ProcedureKind : int {
  kProcNone = 0,
  kProcSub = 1,
  kProcFunction = 2,
  kProcPropertyGet = 3,
  kProcPropertyLet = 4,
  kProcPropertySet = 5,
};

struct PrivateProcedure {
  Str name;
  int line = 0;  // reported line of the head, -1 when the head was marked
  int use_count = 0;
};

struct ControlRecord {
  Str name;
  int default_index = 0;  // index into ControlDefaultTable
  bool is_array = false;
};

// The default-property check's index of a file's controls (body_checks.cc),
// so that a line costs about its length however many controls the form
// holds. Built again whenever the list has grown or the comparison mode
// changed since (controls are only ever appended).
struct ControlNameIndex {
  size_t control_count = 0;  // of FileScan::controls, when built
  int compare_mode = -1;
  // The names as the comparison mode sees them (folded in text mode), read
  // from their last character back to their first: a tree whose node 0 is
  // the empty text. A node of many children finds the one by character c
  // in the slot of key (n + 1) << 16 | c in `edges` (open addressing, a
  // power of two); a node of one keeps it in only_child and only_char.
  struct Edge {
    uint64_t key = 0;  // 0: a free slot
    uint32_t child = 0;
  };
  std::vector<Edge> edges;
  // Per node, its one child and that child's character when it has just
  // one (most nodes: the names part soon), or kNoChild / kManyChildren
  // (then its children are in `edges`).
  static constexpr uint32_t kNoChild = 0, kManyChildren = ~uint32_t{0};
  std::vector<uint32_t> only_child;
  std::vector<char16_t> only_char;
  // Per node, the controls whose whole name it reads, ascending:
  // named[named_begin[n], named_begin[n + 1]).
  std::vector<uint32_t> named_begin;
  std::vector<uint32_t> named;
  // Folded last characters of the names in the tree, bit c % 1024 for c
  // (a filter in front of the tree, which has the last word).
  std::array<uint64_t, 16> last_chars{};
  // Controls whose name can overlap an occurrence of itself (a proper
  // prefix that is also its suffix): searched name by name.
  std::vector<uint32_t> overlapping;
};

// The designer scan's index of FileScan::object_names and ::controls
// (designer_scan.cc), so that a "Begin" line costs about its length however
// many objects the form holds: open-addressing tables (a power of two in
// size, at most half full) of 1 + an entry's index by a hash of its name,
// 0 for a free slot. Both lists are only ever appended to; the entries past
// the counts are indexed when the scan next looks.
struct DesignerNameIndex {
  size_t object_count = 0;  // of object_names, indexed
  std::vector<uint32_t> objects;
  size_t control_count = 0;        // of controls, indexed
  std::vector<uint32_t> controls;  // the first record of each name
};

// The module-variable check's part of one file's scan. While a file is
// scanned, uses found only flag the entries of the session's candidate
// lists; the destructor brings the lists up to date (module_variables.cc).
struct CandidateScan {
  explicit CandidateScan(CheckSession& s) : session(s) {}
  ~CandidateScan();
  CheckSession& session;
  bool checked = false;  // the index was checked against the lists
  uint32_t file_id = 0;  // the index's id of this file's path, once checked
};

// The reference scan's place in a file's logical lines (unused_procedures.cc):
// past the header or not, and the procedure of the scan it is in.
struct ReferenceLineState {
  bool header_seen = false;
  bool in_procedure = false;
  Str current;  // the current procedure's name
  // The last line searched without its comment and with its literals
  // masked, when that differs from the line.
  Str cleaned;
};

// What the unused-procedure check keeps of the file's first reading, so
// that the file is not read again for it: the code of the lines that it
// searches, procedure by procedure, each line followed by "(" (which no
// procedure's name holds), within a bound; above it the file is read again.
// Past a size, a literal masked as the line is kept is one "(" in the
// code, noted in stand_ins, for the placeholder it stands for.
struct KeptReferences {
  // One per procedure opened: its code runs from the end of the part
  // before to end (none for a procedure without code lines).
  struct Part {
    size_t end = 0;  // in code
    // The procedure's name, whose own uses do not count: in names.
    size_t name_begin = 0, name_end = 0;
  };
  bool keeping = false;  // the lines are being kept (and all were so far)
  ReferenceLineState state;
  // The code: code[0] to code[size - 1], in room for capacity characters.
  std::unique_ptr<char16_t[]> code;
  size_t size = 0, capacity = 0;
  std::vector<Part> parts;
  std::vector<uint32_t> stand_ins;  // in code, ascending
  Str names;  // the parts' procedure names, one after the other
  std::vector<size_t> closing_joins;  // of the current logical line
  Str reference;                      // its reference form, when different
};

// What the body checks (body_checks.cc) prepare once per file from the
// analysis tables, which do not change while a file is scanned.
struct BodyCheckTables;
// The event test's set of the module's objects (procedure_head.h).
class ObjectNameIndex;

struct FileScan {
  FileScan(Context& c, FindingSink& o, int kind)
      : ctx(c), out(o), module_kind(kind) {}

  Context& ctx;
  FindingSink& out;
  int module_kind;

  int line_counter = 0;  // physical lines read, less skipped code attributes
  int header_end = 0;    // line counter of the last header "Attribute VB_"
  // The line counter of every code attribute line left out of the count
  // (without TagJumpMode), in file order: the physical line of counter n is
  // n plus the number of these at or below n.
  std::vector<int> skipped_attributes;
  bool option_explicit_seen = false;
  bool in_procedure = false;

  // The current (or last) procedure.
  int scope = kScopeNone;
  int proc_kind = kProcNone;
  Str proc_name;
  int head_line = 0;  // line counter of the head's last physical line
  Str description;    // function list
  bool proc_empty = true;
  bool error_handler_seen = true;
  bool byref_reportable = false;
  bool variant_arg_reported = false;
  LocalList locals;
  // The last head's arguments (procedure_head.cc), views of its line or of
  // the joined ones, kept with their storage for the next head.
  std::vector<ArgView> head_arguments;
  std::vector<Str> head_joined_arguments;

  std::vector<PrivateProcedure> private_procs;
  KeptReferences kept_references;
  bool line_marked = false;  // the current line carries the marker
  bool class_exposed = false;

  // Designer section.
  std::vector<Str> object_names;
  std::shared_ptr<ObjectNameIndex> object_name_index;  // made on first use
  std::vector<ControlRecord> controls;
  ControlNameIndex control_index;
  DesignerNameIndex designer_names;
  Str current_object_name;
  Str current_object_class;
  bool clip_controls_pending = true;

  int finding_count = 0;
  Finding finding;  // the one Report fills for every finding (report.cc)
  // The kinds (bit k: kind k) whose NG mark Report has shown for this file.
  uint64_t marks_shown = 0;
  Str current_line;  // the logical line being analysed (failure record)
  // Whether current_line may hold a quote or an apostrophe (ScanLines).
  bool line_may_hold_quote = true;
  CandidateScan candidate_scan{ctx.state.session};
  std::shared_ptr<BodyCheckTables> body_check_tables;  // made on first use

  // Enters a local or argument of the current procedure.
  void AddLocal(StrView name, int line) { locals.Add(name, line); }
  // Empties the list of locals for the next procedure.
  void ClearLocals() { locals.clear(); }

  const CheckSettings& settings() const { return ctx.state.settings; }
  const CheckSession& session() const { return ctx.state.session; }
  const AnalysisTables& tables() const { return ctx.state.tables; }
  bool check(int k) const { return ctx.state.settings.switches[k]; }
  // The line number a finding shows for line counter value n: the editor's
  // numbering (n - HeaderEnd), or the physical line with TagJumpMode.
  int ReportedLine(int n) const {
    return ctx.state.settings.tag_jump_mode ? n : n - header_end;
  }
  // The physical line (what an editor counts) of line counter value n.
  int PhysicalOf(int n) const {
    int skipped = 0;
    for (int at : skipped_attributes) {
      if (at > n) break;
      ++skipped;
    }
    return n + skipped;
  }
  // The physical line of a reported line; 0 for -1 (no line) and for
  // anything before the file's first line.
  int PhysicalOfReported(int reported) const {
    if (reported == -1) return 0;
    const int n =
        ctx.state.settings.tag_jump_mode ? reported : reported + header_end;
    const int physical = PhysicalOf(n);
    return physical > 0 ? physical : 0;
  }
  // Makes `to` hold `from` (which must not lie in `to`) in the storage it
  // has when that is large enough: for the short names of heads and
  // declarations, a copy without assign's general case.
  static void SetText(Str& to, StrView from) {
    to.clear();
    to.append(from.data(), from.size());
  }
};

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_FILE_SCAN_H_
