// The cross-reference pass of the module-level variables from the words that
// the first pass kept of each member (KeptWords), instead of reading the
// members again.
#ifndef ZENKARO_ANALYSIS_MODULE_VARIABLE_USES_H_
#define ZENKARO_ANALYSIS_MODULE_VARIABLE_USES_H_

#include <cstddef>

#include "model/state.h"

namespace zk {

// Whether the session's kept words serve the cross-reference pass of a
// project of `members` members: they were kept for every member, and every
// live name is a plain word that no literal's placeholder can make.
bool CanMarkKeptWords(CheckSession& session, size_t members);

// Flags what the procedure lines of member `member` (whose path is the
// session's current_source_file) would flag in the cross-reference pass.
void MarkKeptWords(CheckSession& session, size_t member);

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_MODULE_VARIABLE_USES_H_
