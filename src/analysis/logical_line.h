// Physical lines joined into logical lines at the continuation mark " _".
#ifndef ZENKARO_ANALYSIS_LOGICAL_LINE_H_
#define ZENKARO_ANALYSIS_LOGICAL_LINE_H_

#include <vector>

#include "platform/platform.h"
#include "text/text.h"

namespace zk {

enum class JoinForm {
  kScanner,    // before a next line starting with ")" the " _" goes whole
  kReference,  // only the "_" is ever dropped
};

// Reads one logical line: a physical line trimmed, then, while it ends in
// " _", the next physical line appended trimmed. `counter` goes up by one for
// every physical line read. Returns false when the file has no further line.
// A continuation mark on the last line throws ReadPastEndError() with *line
// holding the text joined so far (still ending in " _").
inline bool ReadLogicalLine(TextReader& reader, JoinForm form, Str* line,
                            int* counter);

// The scanner's form, and where the reference form differs from it: the
// reference form of *line is *line with a space inserted before each of the
// positions in *closing_joins (ascending; the joins to a next line that
// starts with ")", whose space only the scanner's form drops).
inline bool ReadLogicalLine(TextReader& reader, Str* line, int* counter,
                            std::vector<size_t>* closing_joins);

// Whether the line ends in the continuation mark " _".
inline bool EndsInContinuation(StrView line) {
  const size_t n = line.size();
  return n >= 2 && line[n - 1] == u'_' && line[n - 2] == u' ';
}

// The physical lines that follow a line ending in " _", joined to it (apart
// from ReadJoined, which most lines leave without one); *closing_joins
// gets the joins that dropped the space too, when it is not null.
__attribute__((noinline)) void JoinContinuations(
    TextReader& reader, JoinForm form, Str* line, int* counter,
    std::vector<size_t>* closing_joins);

// ReadLogicalLine, with the closing joins kept when closing_joins is not
// null; in line, as it runs for every line.
inline bool ReadJoined(TextReader& reader, JoinForm form, Str* line,
                       int* counter, std::vector<size_t>* closing_joins) {
  if (closing_joins != nullptr) closing_joins->clear();
  if (!reader.ReadTrimmedLine(line)) return false;
  ++*counter;
  if (EndsInContinuation(*line)) {
    JoinContinuations(reader, form, line, counter, closing_joins);
  }
  return true;
}

inline bool ReadLogicalLine(TextReader& reader, JoinForm form, Str* line,
                            int* counter) {
  return ReadJoined(reader, form, line, counter, nullptr);
}

inline bool ReadLogicalLine(TextReader& reader, Str* line, int* counter,
                            std::vector<size_t>* closing_joins) {
  return ReadJoined(reader, JoinForm::kScanner, line, counter, closing_joins);
}

// The reference form of a scanner's line read with its closing joins.
void ReferenceForm(StrView scanner_line,
                   const std::vector<size_t>& closing_joins, Str* reference);

// The length of a logical line without its comment, as StripCommentLength
// gives it (the comment starts at the first "'" outside literals; the
// spaces before it go too), found in one walk over the line. *holds_quote
// tells whether that part holds a '"'.
size_t CommentCut(StrView line, bool* holds_quote);

// The same for a line that may hold a quote or an apostrophe only when
// may_hold_quote is true (TextReader::LastLineMayHoldQuote): one that holds
// neither has no comment and no literal, and only spaces at its end go.
inline size_t CommentCut(StrView line, bool may_hold_quote, bool* holds_quote) {
  if (may_hold_quote) return CommentCut(line, holds_quote);
  *holds_quote = false;
  size_t end = line.size();
  while (end > 0 && line[end - 1] == u' ') --end;
  return end;
}

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_LOGICAL_LINE_H_
