// Module-level variables across the files of a project: declarations enter
// the candidate lists of the CheckSession, uses in procedure lines remove
// them.
#ifndef ZENKARO_ANALYSIS_MODULE_VARIABLES_H_
#define ZENKARO_ANALYSIS_MODULE_VARIABLES_H_

#include "analysis/file_scan.h"

namespace zk {

// Whether `text` (a module-level line after its scope word) declares a
// variable, and its name.
bool ParseModuleVariable(const Str& text, Str* name);

// A module-level line with a scope word that is no procedure head; `text`
// starts where the head was looked for, `scope` is its scope word.
void TrackModuleVariable(FileScan& s, const Str& text, int scope);

// Removes from the candidate lists the names that `line`, a procedure line
// other than its end, uses (in the first pass not a marked line or a local
// declaration); in the first pass also keeps its words (KeptWords).
void MarkModuleVariableUses(FileScan& s, const Str& line);

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_MODULE_VARIABLES_H_
