// CheckProject: one project file, its result file, its members and the
// module-level variable report.
#ifndef ZENKARO_RUN_PROJECT_READER_H_
#define ZENKARO_RUN_PROJECT_READER_H_

#include <vector>

#include "run/context.h"

namespace zk {

enum ModuleKind : int {
  kModule = 1,
  kClass = 2,
  kForm = 3,
  kUserDocument = 4,
  kUserControl = 5,
  kPropertyPage = 6,
  kDesigner = 7,
};

struct ProjectMember {
  Str path;  // as written in the project file
  int kind = 0;
};

// Checks one project; returns what it adds to the run's total (findings
// written, 1 for an unreadable or memberless project file, 0 when its result
// file or folder cannot be used or the run was stopped).
int CheckProject(Context& ctx, const Str& project_path);

// Reorders a member list so that members of one kind stand together: the
// groups in the order in which their kind first occurs, each in file order.
// Lists of two members or fewer keep their order.
void GroupMembers(std::vector<ProjectMember>* members);

struct CandidateParts {
  Str name, file, line_text;
};
// Splits a candidate entry: name "@" file "<" line ">" declaration.
CandidateParts SplitCandidateEntry(const Str& entry);

}  // namespace zk

#endif  // ZENKARO_RUN_PROJECT_READER_H_
