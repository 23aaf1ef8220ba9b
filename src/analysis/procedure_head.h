// Procedure heads: the two scope checks made before a head is looked for,
// and the handling of a recognised head (name, event test, arguments, return
// value, per-procedure state).
#ifndef ZENKARO_ANALYSIS_PROCEDURE_HEAD_H_
#define ZENKARO_ANALYSIS_PROCEDURE_HEAD_H_

#include "analysis/file_scan.h"

namespace zk {

// Kind 9: a module-level line whose first word is "Public " in a Form.
void CheckPublicInForm(FileScan& s, const Str& line);
// Kind 1: a module-level line starting with "Property ", "Function ",
// "Static " or "Sub " (no scope word).
void CheckImplicitPublic(FileScan& s, const Str& line);
// A head recognised by the scanner, which has already set s.scope,
// s.proc_kind and s.in_procedure; the name starts at 0-based name_start.
// May throw InvalidCallError() when the name has no "(" after it.
void HandleProcedureHead(FileScan& s, const Str& line, size_t name_start);

// Whether an argument element e (default value dropped) has a type listed in
// ByValCandidateTable: the text after its first " As " looked up by type
// name, else the type-suffix character of suffix_index (-1: none) looked up
// by suffix. An untyped Variant argument and an empty table answer false.
bool IsByValCandidate(const AnalysisTables& tables, StrView e,
                      int suffix_index);

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_PROCEDURE_HEAD_H_
