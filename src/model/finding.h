// What the analysis finds and the one sink it reports through. The run
// (run/finding.h) writes findings into the result file; the analysis knows
// only this interface.
#ifndef ZENKARO_MODEL_FINDING_H_
#define ZENKARO_MODEL_FINDING_H_

#include <stdexcept>

#include "text/text.h"

namespace zk {

enum FindingKind : int {
  kOptionExplicit = 0,
  kImplicitPublic = 1,
  kImplicitVariant = 2,
  kUnusedLocal = 3,
  kImplicitByRef = 4,
  kStringFunction = 5,
  kImplicitDefaultProperty = 6,
  kEmptyProcedure = 7,
  kClipControlsOn = 8,
  kPublicInForm = 9,
  kUserWordMatch = 10,
  kMissingOnError = 11,
  kUnusedProcedure = 12,
  kModuleVariable = 16,
};

// The kind of a project member, from its line in the project file.
enum ModuleKind : int {
  kModule = 1,
  kClass = 2,
  kForm = 3,
  kUserDocument = 4,
  kUserControl = 5,
  kPropertyPage = 6,
  kDesigner = 7,
};

// The texts of a finding are views of what the analysis holds (the
// member's path, the procedure's name, the scanner's line, the checked
// word), valid while FindingSink::WriteFinding runs: a finding is written
// at once, and whoever keeps one keeps its own copies, as FindingRecord.
struct Finding {
  int kind = 0;
  StrView source_file;
  int line = -1;  // -1: the finding has no line
  // The line's number in the file as an editor counts it (every physical
  // line, whatever TagJumpMode is); 0 when the finding has no line.
  int physical_line = 0;
  StrView procedure_name;
  // The source line shown with the finding (a line may be many megabytes).
  StrView source_text;
  StrView word;
};

// One finding, failure record or member message of a run, for programs that
// read the run (the Linux program's --format, a baseline of known
// findings). Paths are in the program's internal form ("\" separators).
struct FindingRecord {
  enum class Type {
    kFinding,  // a finding as the result file shows it
    kFailure,  // the analysis of a member broke off (message 108)
    kMessage,  // a member could not be opened (message 107)
  };
  Type type = Type::kFinding;
  Str project;         // the project file's path
  Str project_folder;  // its folder, ending in "\"
  Str member;          // the member's path as the project file names it
  int kind = -1;       // FindingKind; -1 for failures and messages
  // The line number the result file shows: -1 none, 0 the whole file.
  int line = -1;
  // The physical line (1-based) an editor jumps to; 0 for a finding of the
  // whole file or without a line.
  int physical_line = 0;
  Str procedure;    // the procedure's name (kind 8: empty, see word)
  Str source_text;  // the source line shown with the finding
  Str word;         // the checked word (kind 8: the object's name)
  // The label (not padded) and the detail text exactly as the result file
  // shows them; for a failure the detail is the cause, for a message the
  // path that could not be opened.
  Str label;
  Str detail;
  int message = 0;  // 107 or 108 for messages and failures, else 0
  // Set when the run is compared with a baseline of known findings: whether
  // the baseline holds this finding.
  enum class BaselineState { kNone, kNew, kUnchanged };
  BaselineState baseline_state = BaselineState::kNone;
};

// Told of every record right after it was written to the result file.
class FindingListener {
 public:
  virtual ~FindingListener() = default;
  virtual void OnRecord(const FindingRecord& record) = 0;
  // Told when the check of a project starts, before any of its records
  // (a project without findings has none).
  virtual void OnProjectStart(const Str& project_path) { (void)project_path; }
};

// Thrown when a line cannot be written (disk full, ...). The per-file
// boundary of the analysis and the run driver catch it.
class WriteError : public std::runtime_error {
 public:
  WriteError() : std::runtime_error("write failed") {}
};

// Where the analysis of one member sends what it writes. Both calls throw
// WriteError when the result file cannot take the text.
class FindingSink {
 public:
  virtual ~FindingSink() = default;
  // One finding, in the result file's form.
  virtual void WriteFinding(const Finding& finding) = 0;
  // One line as it stands: a failure record or a function-list row.
  virtual void WriteLine(StrView text) = 0;
};

}  // namespace zk

#endif  // ZENKARO_MODEL_FINDING_H_
