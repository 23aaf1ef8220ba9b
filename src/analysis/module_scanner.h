// CheckSourceFile: one member's source file through the two-state machine
// (outside / inside a procedure), routing each line to its checks.
#ifndef ZENKARO_ANALYSIS_MODULE_SCANNER_H_
#define ZENKARO_ANALYSIS_MODULE_SCANNER_H_

#include "model/context.h"
#include "model/finding.h"

namespace zk {

// Analyses CheckSession::current_source_file (relative to the current
// folder) as a member of the given ModuleKind and writes its findings to
// `out`. Returns the records written: findings, the failure record, or in
// function-list mode the procedure rows. A file that cannot be opened shows
// message 107 and returns 0; a failure during the analysis writes the
// failure record, shows message 108 and returns the count so far plus one.
// The source file is closed however the scan ends. A WriteError from the
// result file propagates to the caller.
int CheckSourceFile(Context& ctx, int module_kind, FindingSink& out);

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_MODULE_SCANNER_H_
