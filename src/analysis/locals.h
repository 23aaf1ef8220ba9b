// Local variables: "Dim " / "Static " declarations, use counting on body
// lines, and the unused-local check at the end of a procedure.
#ifndef ZENKARO_ANALYSIS_LOCALS_H_
#define ZENKARO_ANALYSIS_LOCALS_H_

#include "analysis/file_scan.h"

namespace zk {

// A procedure line starting with "Dim " or "Static " (not marked; neither
// function-list mode nor the cross-reference pass).
void HandleLocalDeclaration(FileScan& s, const Str& line);
// A body line after its comment was cut off.
void CountLocalUses(FileScan& s, const Str& line);
// Kind 3, the last end-of-procedure check.
void CheckUnusedLocals(FileScan& s);

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_LOCALS_H_
