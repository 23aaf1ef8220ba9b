// The one sink of the analysis: every finding of a source file goes through
// Report, which writes it with OutputCheckError, shows the kind's NG mark and
// counts it.
#ifndef ZENKARO_ANALYSIS_REPORT_H_
#define ZENKARO_ANALYSIS_REPORT_H_

#include "analysis/file_scan.h"

namespace zk {

// `line` is the line number to show (already a reported line, or -1). The
// finding's physical_line is counted only when the run has a
// FindingListener, the only one that shows it (0 otherwise).
void Report(FileScan& s, int kind, int line, StrView procedure_name,
            StrView source_text, StrView word);

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_REPORT_H_
