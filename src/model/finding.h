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

struct Finding {
  int kind = 0;
  Str source_file;
  int line = -1;  // -1: the finding has no line
  Str procedure_name;
  Str source_text;
  Str word;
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
