// CheckProject: one project file, its result file, its members and the
// module-level variable report.
#ifndef ZENKARO_RUN_PROJECT_READER_H_
#define ZENKARO_RUN_PROJECT_READER_H_

#include <vector>

#include "model/context.h"

namespace zk {

struct ProjectMember {
  Str path;  // as written in the project file
  int kind = 0;
};

// Checks one project; returns what it adds to the run's total (findings
// written, 1 for an unreadable or memberless project file, 0 when its result
// file or folder cannot be used or the run was stopped).
int CheckProject(Context& ctx, const Str& project_path);

// For each entry of `publics` (the non-private module-level variables not
// seen used outside their own file), whether `modules` (those not seen used
// at all) holds one with the same key: its name, file, declaration line and
// line number joined by U+0000 (the same parts, unless one holds U+0000).
// The report names such a variable once, as unused.
std::vector<char> AlsoUnused(const std::vector<ModuleVarCandidate>& modules,
                             const std::vector<ModuleVarCandidate>& publics);

// Reorders a member list so that members of one kind stand together: the
// groups in the order in which their kind first occurs, each in file order.
// Lists of two members or fewer keep their order.
void GroupMembers(std::vector<ProjectMember>* members);

}  // namespace zk

#endif  // ZENKARO_RUN_PROJECT_READER_H_
