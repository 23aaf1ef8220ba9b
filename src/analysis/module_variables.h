// Module-level variables across the files of a project: declarations enter
// the candidate lists of the CheckSession, uses in procedure lines remove
// them.
#ifndef ZENKARO_ANALYSIS_MODULE_VARIABLES_H_
#define ZENKARO_ANALYSIS_MODULE_VARIABLES_H_

#include "analysis/file_scan.h"

namespace zk {

// Whether `text` (a module-level line after its scope word) declares a
// variable, and its name. (The usual declaration is told by one walk over
// the text; ParseModuleVariableByRule is the rule as written, which the
// tests compare it with.)
bool ParseModuleVariable(StrView text, Str* name);
bool ParseModuleVariableByRule(StrView text, Str* name);

// A module-level line with a scope word that is no procedure head; `text`
// starts where the head was looked for, `scope` is its scope word.
void TrackModuleVariable(FileScan& s, StrView text, int scope);

// Removes from the candidate lists the names that `line`, a procedure line
// other than its end, uses (in the first pass not a marked line or a local
// declaration); in the first pass also keeps its words (KeptWords).
void MarkModuleVariableUses(FileScan& s, const Str& line);

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_MODULE_VARIABLES_H_
