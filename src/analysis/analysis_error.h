// A failure of one source file's analysis: it ends the file with the failure
// record and message 108, and the run goes on with the next member.
#ifndef ZENKARO_ANALYSIS_ANALYSIS_ERROR_H_
#define ZENKARO_ANALYSIS_ANALYSIS_ERROR_H_

#include <stdexcept>

#include "model/message_table.h"

namespace zk {

class AnalysisError : public std::runtime_error {
 public:
  // text: the cause's id in model/message_table.h (kTextError...).
  explicit AnalysisError(int text)
      : std::runtime_error("analysis failed"), text_(text) {}
  // Shown in place of %1 of message 108.
  Str description(Language language) const {
    return LocalText(text_, language);
  }
  int text() const { return text_; }

 private:
  int text_;
};

// The two failures the line-based reading can meet in files that the editor
// would never save: a continuation mark on the last line, and a text position
// that does not exist (a procedure head without "(").
inline AnalysisError ReadPastEndError() {
  return AnalysisError(kTextErrorReadPastEnd);
}
inline AnalysisError InvalidCallError() {
  return AnalysisError(kTextErrorInvalidCall);
}

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_ANALYSIS_ERROR_H_
