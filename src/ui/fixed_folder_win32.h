// The folder dialog of the fixed log folder (the part of the fixed-log box
// that needs the window on screen). Win32 only.
#ifndef ZENKARO_UI_FIXED_FOLDER_WIN32_H_
#define ZENKARO_UI_FIXED_FOLDER_WIN32_H_

#include <windows.h>

#include "ui/window_state.h"

namespace zk {

// The dialog's title: the request, CR LF, and the folder that stays in
// effect on cancel, in double quotes.
Str FixedFolderDialogTitle(const Str& folder);

// Shows SHBrowseForFolderA owned by owner with the current folder selected.
// A chosen folder becomes state.fixed_log_folder; cancel keeps the old one.
// Either way the folder ends in "\" afterwards and the tooltip of the
// fixed-log box shows it. Requires a usable state.fixed_log_folder (after
// ChooseFixedFolder).
void BrowseFixedFolder(HWND owner, AppState& state);

// The dialog's callback: at BFFM_INITIALIZED it selects the folder being
// browsed for (without its trailing "\"). Returns 0 for every message.
int CALLBACK BrowseFolderCallback(HWND window, UINT message, LPARAM lparam,
                                  LPARAM data);

}  // namespace zk

#endif  // ZENKARO_UI_FIXED_FOLDER_WIN32_H_
