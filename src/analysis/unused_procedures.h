// Unused private procedures: after a file was scanned, the names of its
// private procedures are looked for in its procedures, in the code kept of
// the scan (or, for a file too large to keep, read once more).
#ifndef ZENKARO_ANALYSIS_UNUSED_PROCEDURES_H_
#define ZENKARO_ANALYSIS_UNUSED_PROCEDURES_H_

#include "analysis/file_scan.h"

namespace zk {

// Called at the end of a file when check 12 is on and s.private_procs is not
// empty. May throw AnalysisError (a procedure opened without "(").
void ScanPrivateProcedureReferences(FileScan& s);

// Before a file's first line: whether its lines are to be kept for the
// reference scan (check 12 on, not the cross-reference pass).
void StartKeepingReferences(FileScan& s);

// One logical line of the file in the scanner's form, while
// s.kept_references.keeping, with s.kept_references.closing_joins as
// ReadLogicalLine gave them; before the line is analysed.
void KeepReferenceLine(FileScan& s, const Str& line);

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_UNUSED_PROCEDURES_H_
