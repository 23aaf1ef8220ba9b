// The designer section of forms, user documents, user controls and property
// pages: ClipControls of containers, object names, controls with a default
// property, and the end of the header.
#ifndef ZENKARO_ANALYSIS_DESIGNER_SCAN_H_
#define ZENKARO_ANALYSIS_DESIGNER_SCAN_H_

#include "analysis/file_scan.h"

namespace zk {

// One module-level logical line of a designer module (joined, trimmed,
// without its comment), at line counter s.line_counter. Uses and updates
// s.clip_controls_pending, s.header_end, s.object_names, s.controls,
// s.current_object_name/class. Returns the findings written (0 or 1); they
// are already counted in s.finding_count by the sink.
int ScanDesignerLine(FileScan& s, const Str& line);

}  // namespace zk

#endif  // ZENKARO_ANALYSIS_DESIGNER_SCAN_H_
