#include "analysis/designer_scan.h"

#include "text/text.h"

namespace zk {

// Placeholder until the designer scan lands: only the end of the header is
// taken, so that line numbers of designer modules are right.
int ScanDesignerLine(FileScan& s, const Str& line) {
  if (StartsWith(line, u"Attribute VB_")) s.header_end = s.line_counter;
  return 0;
}

}  // namespace zk
