// A failure of one source file's analysis: it ends the file with the failure
// record and message 108, and the run goes on with the next member.
#ifndef ZENKARO_ANALYSIS_ANALYSIS_ERROR_H_
#define ZENKARO_ANALYSIS_ANALYSIS_ERROR_H_

#include <stdexcept>

#include "text/text.h"

namespace zk {

class AnalysisError : public std::runtime_error {
 public:
  explicit AnalysisError(Str description)
      : std::runtime_error("analysis failed"),
        description_(std::move(description)) {}
  // Shown in place of %1 of message 108.
  const Str& description() const { return description_; }

 private:
  Str description_;
};

// The two failures the line-based reading can meet in files that the editor
// would never save: a continuation mark on the last line, and a text position
// that does not exist (a procedure head without "(").
inline AnalysisError ReadPastEndError() {
  return AnalysisError(u"ファイルの終わりを超えて入力しようとしました。");
}
inline AnalysisError InvalidCallError() {
  return AnalysisError(u"プロシージャの呼び出し、または引数が不正です。");
}

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_ANALYSIS_ERROR_H_
