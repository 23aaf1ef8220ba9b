// The project-name entry's platform parts: the project file dialog of the
// browse button and files dropped onto the box. Win32 only.
#ifndef ZENKARO_UI_PROJECT_ENTRY_WIN32_H_
#define ZENKARO_UI_PROJECT_ENTRY_WIN32_H_

#include <windows.h>

#include <string>

#include "text/text.h"

namespace zk {

// The file buffer the dialog starts with, in the ANSI code page: the box's
// text, one NUL and spaces up to 254 characters (a text of 254 characters or
// more: its first 254 and no NUL), then the terminating NUL. At least 255
// bytes.
std::string ProjectFileBuffer(const Str& text);

// The name the dialog returned in buffer (as made by ProjectFileBuffer):
// spaces trimmed from both ends, then cut before the first NUL.
Str ProjectFileFromBuffer(const std::string& buffer);

// Shows GetOpenFileNameA for a ".VBP" or ".VBG" file, starting from current.
// Returns false (and leaves *chosen alone) when it was cancelled or failed.
bool ChooseProjectFile(HWND owner, HINSTANCE instance, const Str& current,
                       Str* chosen);

// True when the path, upper-cased, matches "*.VB[PG]".
bool IsProjectFileName(const Str& path);

enum class DropKind { kNoFile, kProjectFile, kOtherFile };

// The first file of a drop (further files are ignored). *path receives it
// for kProjectFile. Does not release the drop.
DropKind FirstDroppedFile(HDROP drop, Str* path);

}  // namespace zk

#endif  // ZENKARO_UI_PROJECT_ENTRY_WIN32_H_
