// Unused private procedures: after a file was scanned, it is read once more
// and the names of its private procedures are looked for in its procedures.
#ifndef ZENKARO_ANALYSIS_UNUSED_PROCEDURES_H_
#define ZENKARO_ANALYSIS_UNUSED_PROCEDURES_H_

#include "analysis/file_scan.h"

namespace zk {

// Called at the end of a file when check 12 is on and s.private_procs is not
// empty. May throw AnalysisError (a procedure opened without "(").
void ScanPrivateProcedureReferences(FileScan& s);

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_UNUSED_PROCEDURES_H_
