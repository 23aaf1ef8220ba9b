// The Linux program's baseline of known findings: --write-baseline FILE
// records every finding of the run; --baseline FILE takes the findings the
// file holds out of the --format output and the exit status (the result
// files stay complete); --update-baseline FILE does the same and then drops
// the entries no longer found, adding none. The key of a finding and the
// file's text are baseline/baseline.h's; here the run's records become its
// findings, as they come, and the file is read and replaced.
#ifndef ZENKARO_CLI_BASELINE_RUN_POSIX_H_
#define ZENKARO_CLI_BASELINE_RUN_POSIX_H_

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "baseline/baseline.h"
#include "cli/cli_options.h"
#include "model/finding.h"
#include "model/message_table.h"
#include "model/state.h"

namespace zk {

// The finding a record stands for. The project is named relative to the
// baseline file's folder (an absolute POSIX path), so that the file holds
// no path of the machine it was written on; the member keeps the project
// file's spelling.
BaselineFinding BaselineFindingOf(const FindingRecord& record,
                                  const std::string& baseline_folder);

// Sits between the run and the machine formats (`next`, may be null): every
// finding is matched as it comes; a held one reaches `next` only when
// keep_held is set (SARIF), marked with its baselineState.
class BaselineRun : public FindingListener {
 public:
  // file as given on the command line, relative to cwd (absolute).
  BaselineRun(BaselineMode mode, const std::string& file,
              const std::string& cwd, Language language);

  // Where the records go on; keep_held: held findings too (with their
  // state), else only new ones and the failure records.
  void SetNext(FindingListener* next, bool keep_held) {
    next_ = next;
    keep_held_ = keep_held;
  }

  // Before the run: reads the file for --baseline and --update-baseline.
  // Returns false with *error set to the message (file name first) when it
  // cannot be read or is no baseline of this version; nothing is changed.
  bool Load(std::string* error);

  void OnRecord(const FindingRecord& record) override;
  void OnProjectStart(const Str& project_path) override;

  // Findings of the run the baseline does not hold (all, when writing one).
  int new_count() const;

  // After the run: writes the file (--write-baseline) or drops the fixed
  // entries from it (--update-baseline) when the run went through
  // (run_ok), and sets *lines to what stderr shows unless quiet (the
  // summary, what was written). `settings` tells which checks ran: entries
  // of checks that were off, or of projects not checked, are never fixed.
  // Returns false with *error set when the file could not be written or
  // the run did not go through; the file is then as it was.
  bool Finish(bool run_ok, const CheckSettings& settings,
              std::vector<std::string>* lines, std::string* error);

 private:
  std::string Text(int id, const std::vector<std::string>& values) const;

  BaselineMode mode_;
  std::string shown_;   // the file as given
  std::string path_;    // absolute
  std::string folder_;  // the file's folder, absolute
  Language language_;
  FindingListener* next_ = nullptr;
  bool keep_held_ = false;
  Baseline baseline_;                         // as read
  std::unique_ptr<BaselineMatcher> matcher_;  // --baseline, --update-baseline
  Baseline found_;                            // --write-baseline
  long long findings_ = 0;
  std::set<std::string> projects_;  // keys of the projects checked
  // The project of the last finding and its path as the key names it
  // (ProjectKeyPath), and the key of the last finding, kept for its room.
  bool project_known_ = false;
  Str last_project_;
  Str last_project_key_;
  BaselineKey key_;
};

}  // namespace zk

#endif  // ZENKARO_CLI_BASELINE_RUN_POSIX_H_
