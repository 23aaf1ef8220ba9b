// Function-list mode: one row per procedure instead of findings.
#ifndef ZENKARO_ANALYSIS_FUNCTION_LIST_H_
#define ZENKARO_ANALYSIS_FUNCTION_LIST_H_

#include "analysis/file_scan.h"

namespace zk {

// A comment line read while a procedure is open: the "機能:" description.
void NoteDescription(FileScan& s, const Str& comment_line);
// The procedure's end line (not marked) in function-list mode: writes its row
// and counts it.
void WriteFunctionRow(FileScan& s);

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_FUNCTION_LIST_H_
