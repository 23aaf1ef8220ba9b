// The first pass over a project's members with ProgramState::jobs members
// analysed at once. What each member writes (findings, failure records,
// function-list rows, messages, NG marks) goes out in member order, exactly
// as one job would write it.
#ifndef ZENKARO_RUN_MEMBER_PASS_H_
#define ZENKARO_RUN_MEMBER_PASS_H_

#include <vector>

#include "model/context.h"
#include "model/finding.h"
#include "run/project_reader.h"
#include "run/result_file.h"

namespace zk {

// Each member is analysed in a copy of the program state of its own, its
// output kept until the members before it are written. The module-level
// variables it declares join the session's lists in member order; uses
// across members are found by the cross-reference pass (which reads every
// member that did not fail), except those of a member that failed part-way:
// it is read again in member order, its output dropped, so that its uses
// before the failure count for exactly the variables declared before them.
// After a stop the members not yet written go to the analysis one by one,
// as with one job. Findings go into `file` in the lines OutputCheckError
// gives them, everything else through `out`. Returns the findings counted.
int RunFirstPassInParallel(Context& ctx,
                           const std::vector<ProjectMember>& members,
                           ResultFile& file, FindingSink& out);

// The cross-reference pass (inside its scope: switches off) with
// ProgramState::jobs members at once. Each worker keeps its own copy of the
// candidate lists and takes out what its members use; an entry stays when
// no worker saw it used (marks only ever get set, so the order in which
// the members are read does not matter). Failure records and messages go
// out in member order.
void RunCrossReferencePassInParallel(Context& ctx,
                                     const std::vector<ProjectMember>& members,
                                     ResultFile& file, FindingSink& out);

// The cross-reference pass from the words the first pass kept
// (CanMarkKeptWords holds), with ProgramState::jobs threads: each looks
// members up in the session's index (FindKeptWordUses), which the run's
// thread then marks (MarkKeptWordUses). A member that failed is passed
// over. The progress line names a member the threads are at; after a stop
// the marks are left unmade.
void MarkKeptWordsInParallel(Context& ctx,
                             const std::vector<ProjectMember>& members);

// Writes the findings to `file` in their order, each as OutputCheckError
// does and followed by ctx.host.ShowErrorMark(mark_kind, mark_module): their
// lines are put together by ProgramState::jobs threads, then written here
// (without a FindingListener, a run of them in one go, their marks shown
// after it). Returns the findings written.
int OutputFindingsInParallel(Context& ctx, const std::vector<Finding>& findings,
                             ResultFile& file, int mark_kind, bool mark_module);

}  // namespace zk

#endif  // ZENKARO_RUN_MEMBER_PASS_H_
