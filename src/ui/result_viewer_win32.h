// Opening a result file after a run (the Show button). Win32 only.
#ifndef ZENKARO_UI_RESULT_VIEWER_WIN32_H_
#define ZENKARO_UI_RESULT_VIEWER_WIN32_H_

#include <windows.h>

#include "text/text.h"

namespace zk {

// The probe file FindTextViewer creates: TEMP, a "\" unless TEMP ends in one,
// then "ZENKARO.TXT". With TEMP empty it is "\ZENKARO.TXT", the root of the
// current drive.
Str TextViewerProbePath(const Str& temp);

// The program associated with ".TXT" files, found through an empty probe
// file in TEMP that exists only during the call; empty when there is no
// association or the probe cannot be created.
Str FindTextViewer();

// The command line that opens path in viewer: both quoted, so that spaces in
// either cannot turn the line into another program or other arguments.
Str ViewerCommandLine(const Str& viewer, const Str& path);

// Starts a process from the whole command line (no separate program name),
// shown normally; does not wait. False when it could not be started.
bool StartCommandLine(const Str& command_line);

class ResultViewer {
 public:
  // cmdShow_Click: a comma-separated result (its name ends in ".csv", or
  // csv_output) opens through the ".csv" association; a list result in the
  // ".TXT" viewer, looked up at the first show and kept. Notepad is the
  // fallback of both. Nothing is reported.
  void Show(HWND owner, const Str& path, bool csv_output);

  // The viewer of list results; empty until the first show of one.
  const Str& viewer_program() const { return viewer_program_; }

 private:
  Str viewer_program_;
};

}  // namespace zk

#endif  // ZENKARO_UI_RESULT_VIEWER_WIN32_H_
