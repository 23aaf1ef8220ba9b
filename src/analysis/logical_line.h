// Physical lines joined into logical lines at the continuation mark " _".
#ifndef ZENKARO_ANALYSIS_LOGICAL_LINE_H_
#define ZENKARO_ANALYSIS_LOGICAL_LINE_H_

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
bool ReadLogicalLine(TextReader& reader, JoinForm form, Str* line,
                     int* counter);

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_LOGICAL_LINE_H_
