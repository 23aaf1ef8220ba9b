// OutputCheckError, the one writer of findings, and the sink that feeds it.
#ifndef ZENKARO_RUN_FINDING_H_
#define ZENKARO_RUN_FINDING_H_

#include "model/context.h"
#include "model/finding.h"
#include "run/result_file.h"

namespace zk {

// The label and the detail text of a finding, exactly as the result file
// shows them (the label not padded), and the name shown with it, in the
// given language.
struct FindingText {
  Str label;
  Str detail;
  Str procedure;  // shown as " 関数[ ... ]"; empty for kind 16
  Str object;     // shown as " ｵﾌﾞｼﾞｪｸﾄ[ ... ]"; kind 8 only
};
FindingText DescribeFinding(const Finding& finding, Language language);

// Where the lines of a finding go: each line's bytes in the ANSI code page
// are appended to bytes(), and LineEnd() is told when a line is complete
// (it ends at bytes().size(); without its CR LF). With `line_ends`, each
// line is followed by its CR LF in bytes() instead, and LineEnd() is told
// after one or more whole lines (after the finding's last one at least).
// LineEnd may take the lines out of bytes() (empty it); nothing before them
// is looked at again. With `quiet_below` as well (a size its owner keeps up
// to date), the lines at the finding's end are not told while bytes() is
// smaller than it: LineEnd would do nothing with them then.
class FindingLines {
 public:
  explicit FindingLines(std::string& bytes, bool line_ends = false,
                        const size_t* quiet_below = nullptr)
      : bytes_(bytes), line_ends_(line_ends), quiet_below_(quiet_below) {}
  virtual ~FindingLines() = default;
  std::string& bytes() { return bytes_; }
  bool line_ends() const { return line_ends_; }
  // True when the whole lines at the finding's end need not be told.
  bool QuietEnd() const {
    return quiet_below_ != nullptr && bytes_.size() < *quiet_below_;
  }
  virtual void LineEnd() = 0;

 private:
  std::string& bytes_;
  bool line_ends_;
  const size_t* quiet_below_;
};

// The lines of one finding as OutputCheckError writes them, its fixed texts
// in ProgramState::language, encoded through ctx.platform.
void FormatFinding(Context& ctx, const Finding& finding, FindingLines& out);

// Gives the written finding to the run's FindingListener, if any.
void NotifyFinding(Context& ctx, const Finding& finding);

// Writes one finding to `out`, its fixed texts in ProgramState::language,
// in the list form (two or more lines, the source
// line wrapped at 80 ANSI bytes) or, with CsvOutput, as one comma-separated
// row. With the fixed log box checked the path is made absolute against
// CheckSession::project_folder. Throws WriteError when writing fails.
// Once written, the finding goes to the run's FindingListener, if any.
void OutputCheckError(Context& ctx, ResultFile& out, const Finding& finding);

// The sink of one member's analysis: findings go out through
// OutputCheckError, other lines as they stand.
class ResultFileSink : public FindingSink {
 public:
  ResultFileSink(Context& ctx, ResultFile& out) : ctx_(ctx), out_(out) {}
  void WriteFinding(const Finding& finding) override {
    OutputCheckError(ctx_, out_, finding);
  }
  void WriteLine(StrView text) override { out_.WriteLine(text); }

 private:
  Context& ctx_;
  ResultFile& out_;
};

}  // namespace zk

#endif  // ZENKARO_RUN_FINDING_H_
