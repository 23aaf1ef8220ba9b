// What a run of the check ended with, as data: the window shows the total,
// the Linux program's exit status is read from it.
#ifndef ZENKARO_MODEL_OUTCOME_H_
#define ZENKARO_MODEL_OUTCOME_H_

#include <vector>

#include "text/text.h"

namespace zk {

struct RunOutcome {
  bool ran = false;     // a project list was found and checked
  long long total = 0;  // findings written, or procedures listed
  bool function_list = false;
  bool stopped = false;       // the stop button (Ctrl+C) ended the run
  std::vector<int> messages;  // numbered messages shown, in order
  // Projects whose file could not be read, or whose check broke off
  // (the result file could not be written, the project file failed).
  std::vector<Str> failed_projects;
  // Result files this run wrote to the end, and those it left part-written
  // (the run was stopped), each once, in run order. A result file whose
  // writing failed is in neither: its new version was given up and the old
  // file left as it was. A fixed log shared by several projects is complete
  // only when every project's part is (a failed part makes it incomplete).
  std::vector<Str> result_files;
  std::vector<Str> incomplete_files;

  // Something went wrong: a message was shown or a project failed.
  bool HasErrors() const {
    return !messages.empty() || !failed_projects.empty() ||
           !incomplete_files.empty();
  }

  // The exit status of a batch start: 2 for any trouble (a message, a
  // project that could not be read or written, no run at all), else 1 when
  // something was found or listed, 0 when nothing was.
  int ExitStatus() const {
    if (HasErrors() || !ran) return 2;
    return total == 0 ? 0 : 1;
  }
};

}  // namespace zk

#endif  // ZENKARO_MODEL_OUTCOME_H_
