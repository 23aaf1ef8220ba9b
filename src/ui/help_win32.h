// The program's help: the HTML Help file beside the program. Win32 only.
#ifndef ZENKARO_UI_HELP_WIN32_H_
#define ZENKARO_UI_HELP_WIN32_H_

#include <windows.h>

#include "text/text.h"

namespace zk {

// Opens help_file (an absolute path) in the HTML Help viewer at its default
// topic. Returns the viewer's window, null when it could not be opened (a
// missing file shows the viewer's own message).
HWND ShowHelp(HWND owner, const Str& help_file);

// Closes every help window the program opened.
void CloseHelp();

}  // namespace zk

#endif  // ZENKARO_UI_HELP_WIN32_H_
