// The finding kinds and OutputCheckError, the one writer of findings.
#ifndef ZENKARO_RUN_FINDING_H_
#define ZENKARO_RUN_FINDING_H_

#include "run/context.h"
#include "run/result_file.h"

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

struct Finding {
  int kind = 0;
  Str source_file;
  int line = -1;  // -1: the finding has no line
  Str procedure_name;
  Str source_text;
  Str word;
};

// Writes one finding to `out` in the list form (two or more lines, the source
// line wrapped at 80 ANSI bytes) or, with CsvOutput, as one comma-separated
// row. With the fixed log box checked the path is made absolute against
// CheckSession::project_folder. Throws WriteError when writing fails.
void OutputCheckError(Context& ctx, ResultFile& out, const Finding& finding);

}  // namespace zk

#endif  // ZENKARO_RUN_FINDING_H_
